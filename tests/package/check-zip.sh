#!/usr/bin/env bash
# Checks the Windows zip: the folder Pelivar with both programs, byte for byte the ones of the
# 32-bit build and of the installer, and no program that registers itself to start at login
# (only the installer writes the Run value).
#   tests/package/check-zip.sh dist/Pelivar-<version>-win32.zip dist/Pelivar-<version>-x86.msi <win32 build folder>
set -euo pipefail
zip=$(realpath "${1:?usage: check-zip.sh ZIP MSI WIN32_BUILD}")
msi=$(realpath "${2:?usage: check-zip.sh ZIP MSI WIN32_BUILD}")
build=$(realpath "${3:?usage: check-zip.sh ZIP MSI WIN32_BUILD}")
failed=0
fail() { echo "check-zip: $*" >&2; failed=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
files=$(grep -v '/$' <<<"$names" || true)
[ "$files" = $'Pelivar/Pelivar.exe\nPelivar/pelivar-rates.exe' ] || fail "the zip holds: $(tr '\n' ' ' <<<"$names")"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$work/zip"
(cd "$work" && msiextract -C msi "$msi" >/dev/null)
for program in Pelivar.exe pelivar-rates.exe; do
    cmp -s "$work/zip/Pelivar/$program" "$build/bin/$program" || fail "the zip's $program is not the built one"
    installed=$(find "$work/msi" -name "$program")
    [ -n "$installed" ] && cmp -s "$work/zip/Pelivar/$program" "$installed" || fail "the zip's $program differs from the installer's"
    # The Run key's name, in the program's 8-bit or UTF-16 text.
    python3 - "$work/zip/Pelivar/$program" <<'PYTHON' || fail "$program names the Run key: it must not register itself"
import sys
data = open(sys.argv[1], "rb").read().lower()
key = "currentversion\\run"
sys.exit(1 if key.encode() in data or key.encode("utf-16-le") in data else 0)
PYTHON
done
[ "$failed" = 0 ] && echo "check-zip: $(basename "$zip") $(stat -c %s "$zip") bytes: both programs, the same as the build's and the installer's"
exit $failed
