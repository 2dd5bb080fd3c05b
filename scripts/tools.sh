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

# cmake_configure DIR CXX [CMAKE-OPTION...]: configures the engine in DIR
# with the compiler CXX. A folder configured with another compiler is started
# afresh: CMake would drop the other options given along with the change.
cmake_configure() {
    local dir=$1 cxx
    cxx=$(command -v "$2") || {
        echo "compiler not found: $2" >&2
        return 1
    }
    shift 2
    if [ -f "$dir/CMakeCache.txt" ] &&
        ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$cxx\$" "$dir/CMakeCache.txt"; then
        rm -rf "$dir"
    fi
    cmake -S engine -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "$@" >/dev/null
}
