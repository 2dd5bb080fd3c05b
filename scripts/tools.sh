# Sourced by the other scripts: where the LLVM tools are. Debian installs
# them with a version suffix (clang++-14) and, through the unversioned
# packages, also without; either is taken, the unversioned name first.

# The path of tool NAME, or nothing when it is not installed.
llvm_tool() {
    if command -v "$1" >/dev/null 2>&1; then
        command -v "$1"
        return
    fi
    local found
    found=$(ls /usr/bin/"$1"-[0-9]* 2>/dev/null | sort -V | tail -n1 || true)
    [ -n "$found" ] && echo "$found"
    return 0
}

# True when CLANGXX can link a libFuzzer target.
has_libfuzzer() {
    local dir
    dir=$("$1" -print-resource-dir 2>/dev/null) || return 1
    [ -e "$dir/lib/linux/libclang_rt.fuzzer-$(uname -m).a" ]
}
