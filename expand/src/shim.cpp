// The tool's entry point under a name the Rust `main` can call: build.rs
// compiles engine/cli/main.cpp with `main` renamed to kestrow_expand_main.
int kestrow_expand_main(int argc, char** argv);

extern "C" int kestrow_expand_run(int argc, char** argv) { return kestrow_expand_main(argc, argv); }
