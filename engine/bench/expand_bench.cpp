// kestrow-expand's core on a 10 MB source file, and each macro entry on a
// typical item: the tool must stay well under a second on large files, and
// one expansion in the microseconds.
#include <benchmark/benchmark.h>

#include <string>

#include "cli/expand_source.h"
#include "lib/entry.h"
#include "syntax/lexer.h"

namespace {

// One module of ordinary code holding a few annotated items; `@@` is
// replaced by the module's number so that every name is distinct.
constexpr std::string_view kModule = R"rust(
/// Records of shard @@.
pub mod shard_@@ {
    use std::borrow::Cow;

    pub const DEFAULTS_@@: Settings = Settings { depth: @@, label: "shard", limits: [1, 2, 3] };

    #[kestrow_derive::make_ule(PointULE@@)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Point@@ {
        pub x: i32,
        pub y: i32,
    }

    #[kestrow_derive::make_varule(PersonULE@@)]
    #[kestrow::skip_derive(Ord)]
    pub struct Person@@<'a> {
        pub id: u32,
        pub name: Cow<'a, str>,
    }

    /// Raw header bytes.
    #[derive(Clone, Copy, kestrow_derive::ULE)]
    #[repr(C, packed)]
    pub struct Header@@ {
        pub tag: u8,
        pub len: [u8; 3],
    }

    impl Point@@ {
        pub fn manhattan(&self, other: &Self) -> i64 {
            let dx = (i64::from(self.x) - i64::from(other.x)).abs();
            let dy = (i64::from(self.y) - i64::from(other.y)).abs();
            dx + dy
        }
    }

    pub fn total_@@(values: &[u32]) -> u64 {
        values.iter().map(|v| u64::from(*v)).filter(|v| *v % 3 != 0).sum()
    }

    pub fn describe_@@(point: &Point@@) -> String {
        match (point.x, point.y) {
            (0, 0) => String::from("origin"),
            (x, 0) | (0, x) if x > 0 => format!("on an axis at {x}"),
            _ => format!("({}, {})", point.x, point.y),
        }
    }

    macro_rules! scaled_@@ {
        ($e:expr) => {
            $e * 2 + 1
        };
    }

    pub trait Area@@ {
        fn area(&self) -> f64;
        fn scaled(&self) -> f64 {
            self.area() * 2.0
        }
    }

    #[cfg(test)]
    mod tests {
        #[test]
        fn adds() {
            assert_eq!(super::total_@@(&[1, 2, 3, 4]), 7);
        }
    }
}
)rust";

// Copies the template piece by piece, writing the number wherever a marker stood, so `shard_@@`
// becomes `shard_7` for n = 7. The search resumes two characters on, just past the marker.
std::string module_text(std::size_t n) {
    std::string number = std::to_string(n);
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = kModule.find("@@", start)) != std::string_view::npos;
         start = at + 2) {
        out.append(kModule.substr(start, at - start));
        out += number;
    }
    // The text after the last marker still has to be copied, and a template without markers would
    // be copied whole here.
    out.append(kModule.substr(start));
    return out;
}

// Modules until the text reaches `bytes`.
std::string generated_source(std::size_t bytes) {
    // Rust accepts an inner doc comment such as this one only ahead of the items, so it is written
    // before the first module.
    std::string source = "//! A large generated file.\n";
    // The loop stops at the first module that reaches `bytes`, so the text runs over by less than
    // one module. A module can be a little longer than the template once its number has three
    // digits, and the second template length leaves room for that.
    source.reserve(bytes + kModule.size() * 2);
    for (std::size_t n = 0; source.size() < bytes; ++n) source += module_text(n);
    return source;
}

// The text is built on the first call and kept for the rest of the process, so both large
// benchmarks read the same string.
const std::string& ten_megabytes() {
    // 10u << 20 is 10 * 1,048,576 = 10,485,760 bytes.
    static const std::string source = generated_source(10u << 20);
    return source;
}

// The lexer alone, tokens and positions, freed again as the tool frees them.
void BM_LexTenMegabytes(benchmark::State& state) {
    // Fetched ahead of the loop, so that generating the text is not part of the measured time.
    const std::string& source = ten_megabytes();
    for (auto _ : state) {
        // Declared inside the loop: every pass fills a new table, and building and freeing it
        // count towards the time.
        kestrow::SpanTable spans;
        auto tokens = kestrow::lex(source, spans);
        if (!tokens) state.SkipWithError("the generated file did not lex");
        benchmark::DoNotOptimize(tokens->data());
    }
    // The library wants the total over all passes and divides it by the time itself to print a
    // throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_LexTenMegabytes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The whole tool; the argument is the number of threads (0: one per core).
void BM_ExpandTenMegabytes(benchmark::State& state) {
    // Taken before the timed loop for the same reason as in the lexer benchmark.
    const std::string& source = ten_megabytes();
    kestrow::cli::ExpandOptions options;
    options.threads = static_cast<unsigned>(state.range(0));
    // Lives outside the loop so that the counter below can still read it; the source is the same
    // on every pass, so the last count stands for all of them.
    int expanded = 0;
    for (auto _ : state) {
        kestrow::cli::ExpandResult result = kestrow::cli::expand_source(source, options);
        if (result.errors > 0) state.SkipWithError("the generated file did not expand cleanly");
        expanded = result.expanded;
        benchmark::DoNotOptimize(result.output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.size()));
    // Counts annotated items, not bytes or modules; the template has three per module: Point,
    // Person and Header.
    state.counters["macro_uses"] = expanded;
}
// Wall time matters here because the expansion runs partly on worker threads, whose work the main
// thread's CPU time would leave out.
BENCHMARK(BM_ExpandTenMegabytes)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// One entry on one item, lexed once.
struct Call {
    kestrow::MacroKind kind;
    // What stands between the parentheses of an attribute macro, here the name of the type to
    // write; empty for the two derives.
    const char* argument;
    const char* item;
};

// Both texts are lexed before the loop, so the time covers the expansion and the freeing of its
// output, which is destroyed at the end of each pass.
void BM_Entry(benchmark::State& state, Call call) {
    kestrow::TokenStream argument = kestrow::lex_fixed(call.argument);
    kestrow::TokenStream item = kestrow::lex_fixed(call.item);
    for (auto _ : state) {
        kestrow::TokenStream output = kestrow::expand(call.kind, argument, item);
        benchmark::DoNotOptimize(output.data());
    }
}

// The captured name becomes part of the benchmark's name, `BM_Entry/derive_ULE`, which is what a
// filter on the command line matches.
BENCHMARK_CAPTURE(
    BM_Entry, derive_ULE,
    Call{
        kestrow::MacroKind::DeriveULE, "",
        "#[repr(C, packed)] pub struct HeaderULE { pub tag: u8, pub len: [u8; 3], "
        "pub id: <u32 as kestrow::ule::AsULE>::ULE, pub kind: <char as kestrow::ule::AsULE>::ULE }"})
    ->Unit(benchmark::kMicrosecond);
// The last field is a `str`, which makes the struct dynamically sized, unlike the one above.
BENCHMARK_CAPTURE(
    BM_Entry, derive_VarULE,
    Call{kestrow::MacroKind::DeriveVarULE, "",
         "#[repr(C, packed)] pub struct RecordULE { pub id: <u32 as kestrow::ule::AsULE>::ULE, "
         "pub flags: u8, pub name: str }"})
    ->Unit(benchmark::kMicrosecond);
// The item also carries an ordinary derive list and a `kestrow::derive` list, so handling those is
// part of what is timed.
BENCHMARK_CAPTURE(
    BM_Entry, make_ule,
    Call{kestrow::MacroKind::MakeULE, "PointULE",
         "#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)] "
         "#[kestrow::derive(Debug, Hash)] pub struct Point { pub x: i32, pub y: i32, pub z: i32 }"})
    ->Unit(benchmark::kMicrosecond);
// Mixes fixed-size fields with two that borrow for 'a, so the input has a lifetime parameter as
// well.
BENCHMARK_CAPTURE(
    BM_Entry, make_varule,
    Call{kestrow::MacroKind::MakeVarULE, "PersonULE",
         "#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)] #[kestrow::derive(Debug)] "
         "pub struct Person<'a> { pub id: u32, pub age: u8, pub name: Cow<'a, str>, "
         "pub tags: kestrow::VarKestRow<'a, str> }"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
