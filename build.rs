//! Compiles the C++ engine into the macro crate.
//!
//! Every folder of `engine/` except the tool, test, fuzzing and benchmark
//! folders is part of the engine. Its files are gathered into a few unity
//! translation units, one per job cargo allows (at least two, up to
//! `MAX_UNITS`): each unit pays for parsing the headers once, and the units
//! compile side by side. The files an expansion spends its time in (`HOT`)
//! are optimised, the others not; their units come first in the archive, so
//! that the linker keeps their optimised copies of the code both instantiate.
//! A unit is compiled again only when a file it includes, its file list or
//! its command line changed, so touching one engine file recompiles one unit.
//!
//! On Unix-like hosts the compiler is run directly: `CXX`, `CXXFLAGS`, `AR`
//! and `CXXSTDLIB` are honoured with their per-target forms (`CXX_<target>`,
//! `HOST_CXX`, ...), as are compiler wrappers (`CXX="ccache g++"`, or a
//! `RUSTC_WRAPPER` that is sccache). Windows hosts go through the `cc` crate,
//! which knows how to find and drive MSVC.

use std::env;
use std::path::{Path, PathBuf};

/// The language the engine is written in: C++ on the C headers alone,
/// without exceptions or run-time type information.
const LANGUAGE_FLAGS: &[&str] = &["-std=c++20", "-fno-exceptions", "-fno-rtti"];

const CODE_FLAGS: &[&str] = &["-fPIC", "-ffunction-sections", "-fdata-sections"];

/// The files an expansion spends its time in, optimised even in debug builds
/// of the user's crate: unoptimised, the engine runs five times slower, and
/// -O1 runs about as fast as -O2. Under callgrind, `cargo check` of 300
/// `derive(ULE)` and of 60 `make_varule` items spends 99% of the engine's
/// instructions in them (and in the containers they instantiate). The other
/// files (the parsers, the generators) are compiled unoptimised, which takes
/// 1.2 s of CPU for them where -O1 takes 3.1 s (g++; clang takes 0.57 s), for
/// 0.5% more instructions in those checks (3,563 M against 3,546 M, and
/// 2,774 M against 2,761 M).
const HOT: &[&str] = &[
    "base/memory.cpp",
    "lib/bridge_plan.cpp",
    "lib/c_abi.cpp",
    "lib/entry.cpp",
    "lib/wire.cpp",
    "syntax/error.cpp",
    "syntax/template.cpp",
    "syntax/token.cpp",
];
const HOT_FLAG: &str = "-O1";
const COLD_FLAG: &str = "-O0";

const MAX_UNITS: usize = 8;
const LIBRARY: &str = "kestrow_engine";

fn main() {
    let root =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let engine = root.join("engine");
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"));

    #[cfg(windows)]
    windows::build(&engine, &engine_sources(&engine), &out_dir);
    #[cfg(not(windows))]
    {
        // Before anything is printed, so that a missing compiler is the
        // first thing the user reads.
        let compiler = unix::find_compiler();
        unix::build(&engine, &engine_sources(&engine), &out_dir, &compiler);
    }
}

/// Every engine source file, in path order; each folder is watched for
/// changes.
fn engine_sources(engine: &Path) -> Vec<PathBuf> {
    engine_folders(engine)
        .iter()
        .flat_map(|folder| sources_in(folder))
        .collect()
}

include!("engine/folders.rs");

/// Splits `sources` (in path order) into at most `count` runs of about equal
/// size. Neighbouring files stay together, and an edit that changes a file's
/// size seldom moves a boundary, so units keep their files from build to
/// build.
fn partition(sources: &[PathBuf], count: usize) -> Vec<&[PathBuf]> {
    let sizes: Vec<u64> = sources
        .iter()
        .map(|path| {
            std::fs::metadata(path)
                .map(|meta| meta.len())
                .unwrap_or(0)
                .max(1)
        })
        .collect();
    let total: u64 = sizes.iter().sum();
    let count = count.clamp(1, sources.len().max(1)) as u64;
    let mut runs = Vec::new();
    let (mut start, mut done) = (0, 0u64);
    for (i, size) in sizes.iter().enumerate() {
        done += size;
        // Close the run once it reaches its share of the total.
        if done * count >= total * (runs.len() as u64 + 1) || i + 1 == sources.len() {
            runs.push(&sources[start..=i]);
            start = i + 1;
        }
    }
    runs
}

/// Looks up a tool setting the way C and C++ build tools do: `NAME_<target>`,
/// `NAME_<target with underscores>`, `HOST_NAME` (or `TARGET_NAME` when
/// cross-compiling), then `NAME`. Empty values count as unset.
fn tool_var(name: &str) -> Option<String> {
    tool_var_names(name)
        .iter()
        .find_map(|var| env::var(var).ok().filter(|value| !value.trim().is_empty()))
}

/// The variables `tool_var(name)` reads, most specific first.
fn tool_var_names(name: &str) -> [String; 4] {
    let target = env::var("TARGET").unwrap_or_default();
    let host = env::var("HOST").unwrap_or_default();
    let kind = if target == host { "HOST" } else { "TARGET" };
    [
        format!("{name}_{target}"),
        format!("{name}_{}", target.replace('-', "_")),
        format!("{kind}_{name}"),
        name.to_owned(),
    ]
}

/// Asks cargo to run the script again when one of the tool variables
/// changes. Printed once the compiler is found: cargo shows a failed
/// script's output ahead of its errors, and runs a failed script again
/// whatever changed.
fn watch_tool_vars(names: &[&str]) {
    for name in names {
        for var in tool_var_names(name) {
            println!("cargo:rerun-if-env-changed={var}");
        }
    }
}

#[cfg(not(windows))]
mod unix {
    use std::collections::VecDeque;
    use std::env;
    use std::fs;
    use std::io::ErrorKind;
    use std::path::{Path, PathBuf};
    use std::process::{Child, Command, Stdio};
    use std::time::SystemTime;

    use super::{
        partition, tool_var, watch_tool_vars, CODE_FLAGS, COLD_FLAG, HOT, HOT_FLAG, LANGUAGE_FLAGS,
        LIBRARY, MAX_UNITS,
    };

    /// Whether `path` is one of the `HOT` files.
    fn is_hot(engine: &Path, path: &Path) -> bool {
        let Ok(relative) = path.strip_prefix(engine) else {
            return false;
        };
        let name: Vec<&str> = relative.iter().filter_map(|part| part.to_str()).collect();
        HOT.contains(&name.join("/").as_str())
    }

    /// One unity unit: its source file, object, dependency file and the
    /// command line its object was built with.
    struct Unit {
        source: PathBuf,
        object: PathBuf,
        depfile: PathBuf,
        command_file: PathBuf,
        command: Vec<String>,
    }

    pub(super) fn build(engine: &Path, sources: &[PathBuf], out_dir: &Path, compiler: &[String]) {
        let mut common: Vec<String> = LANGUAGE_FLAGS
            .iter()
            .chain(CODE_FLAGS)
            .map(|flag| flag.to_string())
            .collect();
        common.push(format!("-I{}", engine.display()));
        // The user's flags come last, so that they can override ours.
        let user: Vec<String> = tool_var("CXXFLAGS")
            .iter()
            .flat_map(|value| value.split_whitespace().map(str::to_owned))
            .collect();

        let jobs = env::var("NUM_JOBS")
            .ok()
            .and_then(|jobs| jobs.parse().ok())
            .unwrap_or(1usize)
            .max(1);
        if let Some(missing) = HOT.iter().find(|name| !engine.join(name).is_file()) {
            fail(&format!(
                "build.rs lists engine/{missing} as hot, but there is no such file"
            ));
        }
        let (hot, cold): (Vec<PathBuf>, Vec<PathBuf>) = sources
            .iter()
            .cloned()
            .partition(|path| is_hot(engine, path));
        // At their levels the hot files take about as long to compile as the
        // cold ones with clang, half as long with g++: a third of the units
        // for them, at least one each.
        let count = jobs.clamp(2, MAX_UNITS);
        let mut units: Vec<Unit> = Vec::new();
        for (files, count, level) in [
            (&hot, (count / 3).max(1), HOT_FLAG),
            (&cold, count - (count / 3).max(1), COLD_FLAG),
        ] {
            let mut flags = common.clone();
            flags.push(level.to_owned());
            flags.extend(user.iter().cloned());
            for run in partition(files, count) {
                units.push(unit(out_dir, units.len(), run, compiler, &flags));
            }
        }
        let stale: Vec<&Unit> = units.iter().filter(|unit| !up_to_date(unit)).collect();
        compile_all(&stale, jobs, compiler);

        let archive = out_dir.join(format!("lib{LIBRARY}.a"));
        if !stale.is_empty() || !archive.exists() {
            make_archive(&archive, &units);
        }
        println!("cargo:rustc-link-search=native={}", out_dir.display());
        println!("cargo:rustc-link-lib=static={LIBRARY}");
        if let Some(runtime) = cxx_runtime() {
            println!("cargo:rustc-link-lib={runtime}");
        }
    }

    /// The compiler and the words before it, once it is known to run; the
    /// build fails here, with nothing printed before the message, when it
    /// cannot be run.
    pub(super) fn find_compiler() -> Vec<String> {
        let compiler = compiler_command();
        let probe = Command::new(&compiler[0])
            .args(&compiler[1..])
            .arg("--version")
            .stdin(Stdio::null())
            .stdout(Stdio::null())
            .stderr(Stdio::piped())
            .output();
        let problem = match probe {
            Ok(output) if output.status.success() => None,
            // A wrapper whose compiler is missing says so here.
            Ok(output) => Some(format!(
                "`{} --version` failed: {}",
                compiler.join(" "),
                String::from_utf8_lossy(&output.stderr).trim_end()
            )),
            Err(error) if error.kind() == ErrorKind::NotFound => {
                Some(format!("`{}` was not found", compiler[0]))
            }
            Err(error) => Some(format!("`{}` could not be run: {error}", compiler[0])),
        };
        if let Some(problem) = problem {
            fail_with(&needs_compiler(&problem));
        }
        watch_tool_vars(&["CXX", "CXXFLAGS", "AR"]);
        println!("cargo:rerun-if-env-changed=RUSTC_WRAPPER");
        compiler
    }

    /// The compiler and the words before it (a wrapper such as `ccache`).
    fn compiler_command() -> Vec<String> {
        let mut words: Vec<String> = match tool_var("CXX") {
            Some(value) => value.split_whitespace().map(str::to_owned).collect(),
            None => vec![default_compiler()],
        };
        let wrapped = words.len() > 1;
        if let (false, Some(wrapper)) = (wrapped, env::var("RUSTC_WRAPPER").ok()) {
            let stem = Path::new(&wrapper)
                .file_stem()
                .and_then(|stem| stem.to_str())
                .unwrap_or("");
            if matches!(stem, "sccache" | "cachepot" | "buildcache") {
                words.insert(0, wrapper);
            }
        }
        words
    }

    /// The platform's `c++`, except that where it is g++, `clang++` is taken
    /// when it is on the path and recent enough: it compiles the unoptimised
    /// files faster, and the expansions it builds run the same instructions.
    fn default_compiler() -> String {
        let target = env::var("TARGET").unwrap_or_default();
        if target.contains("apple") || target.contains("freebsd") || target.contains("openbsd") {
            return "clang++".to_owned();
        }
        let native = target == env::var("HOST").unwrap_or_default();
        let clang = ["clang++".to_owned()];
        if native && version(&clang).is_some_and(|v| v.clang && !v.too_old()) {
            return "clang++".to_owned();
        }
        "c++".to_owned()
    }

    /// The C++ runtime library to link, `CXXSTDLIB` first (set and empty:
    /// none).
    fn cxx_runtime() -> Option<String> {
        let target = env::var("TARGET").unwrap_or_default();
        for var in [
            format!("CXXSTDLIB_{target}"),
            format!("CXXSTDLIB_{}", target.replace('-', "_")),
            "CXXSTDLIB".to_owned(),
        ] {
            println!("cargo:rerun-if-env-changed={var}");
            if let Ok(value) = env::var(&var) {
                return Some(value).filter(|value| !value.is_empty());
            }
        }
        let llvm = target.contains("apple")
            || target.contains("freebsd")
            || target.contains("openbsd")
            || target.contains("android");
        Some(if llvm { "c++" } else { "stdc++" }.to_owned())
    }

    fn unit(
        out_dir: &Path,
        index: usize,
        files: &[PathBuf],
        compiler: &[String],
        flags: &[String],
    ) -> Unit {
        let source = out_dir.join(format!("engine_unit_{index}.cpp"));
        let mut text = String::from("// Generated by build.rs: one unity unit of the engine.\n");
        for file in files {
            text.push_str(&format!("#include \"{}\"\n", file.display()));
        }
        // Written only when the text changes, so that the object stays valid.
        if fs::read_to_string(&source).ok().as_deref() != Some(text.as_str()) {
            fs::write(&source, text).expect("writing a unity unit");
        }
        let object = source.with_extension("o");
        let depfile = source.with_extension("d");
        let mut command: Vec<String> = compiler.iter().chain(flags).cloned().collect();
        command.extend([
            "-MMD".to_owned(),
            "-MF".to_owned(),
            depfile.display().to_string(),
        ]);
        command.extend([
            "-c".to_owned(),
            source.display().to_string(),
            "-o".to_owned(),
            object.display().to_string(),
        ]);
        Unit {
            command_file: source.with_extension("cmd"),
            source,
            object,
            depfile,
            command,
        }
    }

    /// Whether the unit's object was built by this command line from files
    /// none of which changed since.
    fn up_to_date(unit: &Unit) -> bool {
        let Some(built) = modified(&unit.object) else {
            return false;
        };
        if fs::read_to_string(&unit.command_file).ok() != Some(unit.command.join("\n")) {
            return false;
        }
        let Ok(depfile) = fs::read_to_string(&unit.depfile) else {
            return false;
        };
        let inputs = dependencies(&depfile);
        !inputs.is_empty()
            && inputs
                .iter()
                .all(|input| modified(Path::new(input)).is_some_and(|time| time <= built))
    }

    fn modified(path: &Path) -> Option<SystemTime> {
        fs::metadata(path).and_then(|meta| meta.modified()).ok()
    }

    /// The prerequisites listed in a Make-style dependency file.
    fn dependencies(depfile: &str) -> Vec<String> {
        let joined = depfile.replace("\\\r\n", " ").replace("\\\n", " ");
        let mut inputs = Vec::new();
        for rule in joined.lines() {
            let Some(colon) = rule.find(": ") else {
                continue;
            };
            let mut word = String::new();
            let mut chars = rule[colon + 2..].chars().peekable();
            while let Some(c) = chars.next() {
                match c {
                    '\\' if chars.peek() == Some(&' ') => word.push(chars.next().unwrap_or(' ')),
                    '$' if chars.peek() == Some(&'$') => word.push(chars.next().unwrap_or('$')),
                    c if c.is_whitespace() => {
                        if !word.is_empty() {
                            inputs.push(std::mem::take(&mut word));
                        }
                    }
                    c => word.push(c),
                }
            }
            if !word.is_empty() {
                inputs.push(word);
            }
        }
        inputs
    }

    /// Compiles the units, never more at once than cargo's job count. The
    /// units are about equal in size, so each next one waits for the
    /// oldest still running.
    fn compile_all(units: &[&Unit], jobs: usize, compiler: &[String]) {
        let mut running: VecDeque<(&Unit, Child)> = VecDeque::with_capacity(jobs);
        for unit in units {
            if running.len() == jobs {
                if let Some((done, child)) = running.pop_front() {
                    finish(done, child, compiler);
                }
            }
            // A half-written object must not look up to date next time.
            let _ = fs::remove_file(&unit.command_file);
            let spawned = Command::new(&unit.command[0])
                .args(&unit.command[1..])
                .stderr(Stdio::piped())
                .spawn();
            match spawned {
                Ok(child) => running.push_back((unit, child)),
                Err(error) if error.kind() == ErrorKind::NotFound => fail_with(&needs_compiler(
                    &format!("`{}` was not found", unit.command[0]),
                )),
                Err(error) => fail_with(&needs_compiler(&format!(
                    "`{}` could not be run: {error}",
                    unit.command[0]
                ))),
            }
        }
        while let Some((done, child)) = running.pop_front() {
            finish(done, child, compiler);
        }
    }

    /// Waits for a unit's compiler; its diagnostics are shown only if it
    /// fails.
    fn finish(unit: &Unit, child: Child, compiler: &[String]) {
        let output = match child.wait_with_output() {
            Ok(output) => output,
            Err(error) => fail_with(&format!("error: waiting for the C++ compiler: {error}")),
        };
        if !output.status.success() {
            let said = String::from_utf8_lossy(&output.stderr);
            fail_with(&match too_old(compiler) {
                Some(version) => needs_compiler(&format!("`{}` is {version}", compiler.join(" "))),
                None => format!(
                    "error: compiling the C++ engine failed ({})\n{}",
                    unit.source.display(),
                    said.trim_end()
                ),
            });
        }
        fs::write(&unit.command_file, unit.command.join("\n"))
            .expect("writing a unit's command line");
        println!("compiled {}", unit.source.display());
    }

    fn fail_with(message: &str) -> ! {
        eprintln!("{message}");
        std::process::exit(1);
    }

    fn needs_compiler(problem: &str) -> String {
        format!(
            "error: kestrow_derive needs a C++20 compiler (g++ 12 or clang 14, or newer) to build its engine, \
             and {problem}.\n\
             Install one, or point CXX at it: `CXX=g++-12 cargo build` (CXX may start with a wrapper: \
             `CXX=\"ccache g++-12\"`)."
        )
    }

    /// A compiler's make and major version.
    struct Version {
        clang: bool,
        apple: bool,
        major: u32,
    }

    impl Version {
        fn too_old(&self) -> bool {
            // Apple numbers its clang releases its own way.
            let needed = match (self.clang, self.apple) {
                (true, true) => 15,
                (true, false) => 14,
                _ => 12,
            };
            self.major < needed
        }
    }

    /// The version a compiler tells by its predefined macros; `None` when it
    /// cannot be run or does not tell.
    fn version(compiler: &[String]) -> Option<Version> {
        let output = Command::new(&compiler[0])
            .args(&compiler[1..])
            .args(["-dM", "-E", "-x", "c++", "/dev/null"])
            .stderr(Stdio::null())
            .output()
            .ok()?;
        let macros = String::from_utf8_lossy(&output.stdout);
        let value = |name: &str| -> Option<u32> {
            macros.lines().find_map(|line| {
                line.strip_prefix("#define ")?
                    .strip_prefix(name)?
                    .strip_prefix(' ')?
                    .trim()
                    .parse()
                    .ok()
            })
        };
        if let Some(major) = value("__clang_major__") {
            let apple = value("__apple_build_version__").is_some();
            return Some(Version {
                clang: true,
                apple,
                major,
            });
        }
        Some(Version {
            clang: false,
            apple: false,
            major: value("__GNUC__")?,
        })
    }

    /// The compiler's name and version when it is older than the engine
    /// needs; `None` when it is recent enough or cannot tell.
    fn too_old(compiler: &[String]) -> Option<String> {
        let v = version(compiler).filter(Version::too_old)?;
        Some(match (v.clang, v.apple) {
            (true, true) => format!("Apple clang {}", v.major),
            (true, false) => format!("clang {}", v.major),
            _ => format!("g++ {}", v.major),
        })
    }

    fn make_archive(archive: &Path, units: &[Unit]) {
        let ar = tool_var("AR").unwrap_or_else(|| "ar".to_owned());
        let mut words = ar.split_whitespace();
        let program = words.next().unwrap_or("ar");
        let _ = fs::remove_file(archive);
        let status = Command::new(program)
            .args(words)
            .arg("crs")
            .arg(archive)
            .args(units.iter().map(|unit| &unit.object))
            .status();
        match status {
            Ok(status) if status.success() => {}
            Ok(status) => fail(&format!("`{program}` failed to archive the engine ({status})")),
            Err(error) => fail(&format!("`{program}` could not be run to archive the engine: {error}; point AR at an archiver")),
        }
    }

    fn fail(message: &str) -> ! {
        fail_with(&format!("error: {message}"))
    }
}

#[cfg(windows)]
mod windows {
    use std::path::{Path, PathBuf};

    /// The `cc` crate finds the compiler (MSVC's through the registry and
    /// the developer prompt's variables) and speaks its flags.
    pub(super) fn build(engine: &Path, sources: &[PathBuf], out_dir: &Path) {
        let mut build = cc::Build::new();
        build
            .cpp(true)
            .std("c++20")
            .include(engine)
            .warnings(false)
            .opt_level(1)
            .debug(false);
        for (i, files) in super::partition(sources, 2).into_iter().enumerate() {
            let unit = out_dir.join(format!("engine_unit_{i}.cpp"));
            let text: String = files
                .iter()
                .map(|file| format!("#include \"{}\"\n", file.display()))
                .collect();
            if std::fs::read_to_string(&unit).ok().as_deref() != Some(text.as_str()) {
                std::fs::write(&unit, text).expect("writing a unity unit");
            }
            build.file(unit);
        }
        build.compile(super::LIBRARY);
    }
}
