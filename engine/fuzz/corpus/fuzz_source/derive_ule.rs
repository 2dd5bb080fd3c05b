
#[repr(C, packed)]
#[derive(Copy, Clone)]
struct S { a: <u32 as kestrow::ule::AsULE>::ULE, b: [u8; 3], c: char }
