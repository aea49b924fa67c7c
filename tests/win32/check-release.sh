#!/usr/bin/env bash
# Checks the 32-bit Windows release without running it (this machine runs no 32-bit x86 code):
# both programs are 32-bit GUI/console executables that import only DLLs every Windows has,
# and their stripped sizes are printed. Usage: check-release.sh <bin folder>
set -euo pipefail
bin=${1:?usage: check-release.sh <bin folder>}
objdump=i686-w64-mingw32-objdump
strip=i686-w64-mingw32-strip
# DLLs of Windows itself; a MinGW runtime DLL (libwinpthread-1.dll, libstdc++-6.dll,
# libgcc_s_dw2-1.dll) here would mean the program does not run from its own folder.
# oleacc: Active Accessibility, part of every Windows since 2000 (the drawn windows answer screen readers).
system='^(kernel32|user32|gdi32|shell32|comctl32|comdlg32|ole32|oleaut32|advapi32|winhttp|winmm|msvcrt|ws2_32|shlwapi|oleacc)\.dll$'
failed=0
for program in pelivar-rates.exe Pelivar.exe; do
    file=$bin/$program
    if [ ! -f "$file" ]; then
        echo "check-release: $file was not built" >&2
        failed=1
        continue
    fi
    header=$($objdump -f "$file")
    if ! grep -q 'file format pei-i386' <<<"$header"; then
        echo "check-release: $program is not a 32-bit x86 executable" >&2
        failed=1
    fi
    while read -r dll; do
        if ! grep -qiE "$system" <<<"$dll"; then
            echo "check-release: $program imports $dll, which is not a system DLL" >&2
            failed=1
        fi
    done < <($objdump -p "$file" | awk '/DLL Name:/ {print $3}')
    stripped=$(mktemp)
    $strip -o "$stripped" "$file"
    echo "check-release: $program imports $($objdump -p "$file" | awk '/DLL Name:/ {printf "%s ", $3}')"
    echo "check-release: $program stripped size $(stat -c %s "$stripped") bytes"
    rm -f "$stripped"
done
exit $failed
