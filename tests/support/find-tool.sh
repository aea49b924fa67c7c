# Sourced by the scripts that run Windows programs under Wine.
# find_tool NAME...: prints the path of the first program found, on PATH or in /usr/lib/wine
# (where Debian's wine64 keeps wine64 and wineserver when the wrapper package is absent).
find_tool() {
    local name
    for name in "$@"; do
        if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return; fi
        if [ -x "/usr/lib/wine/$name" ]; then echo "/usr/lib/wine/$name"; return; fi
    done
    return 1
}
