LevelULE
#[r#kestrow::r#derive(r#Debug)] #[kestrow::r#skip_derive(r#Ord)] #[r#repr(r#u8)] enum Level { A = 0, #[r#cfg_attr(all(), r#cfg(any()))] B = 1, #[cfg_attr(all(), r#cfg(any()))] C = 2, #[r#cfg(any())] D = 3 }
