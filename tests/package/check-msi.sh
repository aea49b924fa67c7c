#!/usr/bin/env bash
# Installs the Windows installer silently into a fresh wine64 prefix and checks what a user of
# Windows would find: both programs in Program Files (x86)\Pelivar, the Start-menu shortcut, the
# Run value that starts the tray program at login, one entry in the installed programs. Then an
# older version is replaced, the same version built again replaces the installed one, a
# downgrade is refused, and the uninstall leaves nothing behind but the user's own files.
# The installed programs are never started (the tray program would fetch from the bank).
# The package's own actions, which end a running program and start the new one, are 32-bit code
# that this machine cannot run (Wine's installer then waits for them for ever): they are checked
# in the package's tables here, and the copies installed here are the same packages without them
# in the sequence. check-msi-running.sh runs them, built for x86_64.
#   tests/package/check-msi.sh dist/Pelivar-<version>-x86.msi <version> <win32 build folder>
set -euo pipefail
cd "$(dirname "$0")/../.."
msi=$(realpath "${1:?usage: check-msi.sh MSI VERSION WIN32_BUILD}")
version=${2:?usage: check-msi.sh MSI VERSION WIN32_BUILD}
build=${3:?usage: check-msi.sh MSI VERSION WIN32_BUILD}
failed=0
fail() { echo "check-msi: $*" >&2; failed=1; }

work=$PWD/build/msi-test
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
source tests/package/msi-support.sh
# Silent installs need no display; none is used, so no window can land on a user's screen.
unset DISPLAY WAYLAND_DISPLAY
cleanup() { "$wineserver" -k 2>/dev/null || true; }
trap cleanup EXIT
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
rm -rf "$work"
mkdir -p "$work"

# The installer's actions: the 32-bit DLL built, and in the sequence around the weighing up of
# the files (InstallValidate) and the removal of an older version, the start last, never in an
# uninstall.
actions=$(msiinfo export "$msi" CustomAction | tr -d '\r')
for entry in EndRunningPelivar StartPelivar; do
    # Type 65: a DLL's entry from the Binary table, run at once as the installing user, its
    # failure ignored.
    grep -qxP "$entry\t65\tInstallerActions\t$entry\t" <<<"$actions" || fail "the action $entry is not as built: $actions"
done
msiinfo extract "$msi" Binary.InstallerActions | cmp -s - "$build/bin/InstallerActions.dll" ||
    fail "the package's InstallerActions is not the built DLL"
i686-w64-mingw32-objdump -f "$build/bin/InstallerActions.dll" | grep -q 'file format pei-i386' ||
    fail "InstallerActions.dll is not 32-bit x86 code"
# Extracted alone into a temporary folder: no MinGW runtime DLL beside it.
imports=$(i686-w64-mingw32-objdump -p "$build/bin/InstallerActions.dll" | awk '/DLL Name:/ {print tolower($3)}' | sort | tr '\n' ' ')
[ "$imports" = "advapi32.dll kernel32.dll msi.dll msvcrt.dll user32.dll " ] || fail "InstallerActions.dll imports $imports"
sequence() { msiinfo export "$msi" InstallExecuteSequence | tr -d '\r' | awk -F'\t' -v action="$1" '$1 == action {print $3}'; }
condition() { msiinfo export "$msi" InstallExecuteSequence | tr -d '\r' | awk -F'\t' -v action="$1" '$1 == action {print $2}'; }
[ "$(sequence CostFinalize)" -lt "$(sequence EndRunningPelivar)" ] && [ "$(sequence EndRunningPelivar)" -lt "$(sequence InstallValidate)" ] &&
    [ "$(sequence InstallValidate)" -lt "$(sequence RemoveExistingProducts)" ] &&
    [ "$(sequence RemoveExistingProducts)" -lt "$(sequence InstallFiles)" ] &&
    [ "$(sequence InstallFinalize)" -lt "$(sequence StartPelivar)" ] ||
    fail "the sequence: $(msiinfo export "$msi" InstallExecuteSequence | tr -d '\r' | sort -t$'\t' -k3 -n | awk -F'\t' 'NR > 3 {printf "%s %s, ", $1, $3}')"
[ -z "$(condition EndRunningPelivar)" ] || fail "EndRunningPelivar runs only if $(condition EndRunningPelivar)"
[ "$(condition StartPelivar)" = 'PelivarWasRunning AND NOT (REMOVE~="ALL")' ] || fail "StartPelivar runs if $(condition StartPelivar)"
without_actions() {
    local action
    for action in EndRunningPelivar StartPelivar; do
        msibuild "$1" -q "DELETE FROM \`InstallExecuteSequence\` WHERE \`Action\` = '$action'"
    done
}

# The same .wxs at an older version, and at this version again (a new product code).
packaging/windows/build-msi.sh 1.0.0 "$build" "$work/Pelivar-1.0.0-x86.msi"
packaging/windows/build-msi.sh "$version" "$build" "$work/Pelivar-$version-rebuilt.msi"
cp "$msi" "$work/Pelivar-$version-x86.msi"
for package in "$work"/*.msi; do without_actions "$package"; done

started=$(date +%s.%N)
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
prefix_time=$(seconds_since "$started")

drive=$WINEPREFIX/drive_c
folder="$drive/Program Files (x86)/Pelivar"
appdata=$drive/users/$(id -un)/AppData/Roaming

# Runs msiexec and waits for every process of the prefix; prints its exit code, which Wine
# cuts to 8 bits (1603 arrives as 67).
msiexec() {
    local status=0
    "$wine" msiexec "$@" /qn >/dev/null 2>&1 || status=$?
    "$wineserver" -w
    echo "$status"
}

started=$(date +%s.%N)
status=$(msiexec /i "$work/Pelivar-1.0.0-x86.msi")
fresh_time=$(seconds_since "$started")
[ "$status" = 0 ] || fail "installing 1.0.0 ended with $status"
[ "$(installed | awk '{print $2}')" = 1.0.0 ] || fail "after installing 1.0.0: $(installed)"

started=$(date +%s.%N)
status=$(msiexec /i "$work/Pelivar-$version-x86.msi")
upgrade_time=$(seconds_since "$started")
[ "$status" = 0 ] || fail "installing $version over 1.0.0 ended with $status"

entries=$(installed)
[ "$(grep -c . <<<"$entries")" = 1 ] && [ "${entries##* }" = "$version" ] || fail "uninstall entries after the upgrade: $entries"
grep -q 'Wow6432Node' <<<"$entries" || fail "the uninstall entry is not the 32-bit one: $entries"
for program in Pelivar.exe pelivar-rates.exe; do
    cmp -s "$folder/$program" "$build/bin/$program" || fail "Program Files (x86)\\Pelivar\\$program is not the built one"
done
[ "$(ls "$folder" | sort | tr '\n' ' ')" = "Pelivar.exe pelivar-rates.exe " ] || fail "the program folder holds: $(ls "$folder")"
run_value=$(reg_query "$run_key" /v Pelivar | sed -n 's/^ *Pelivar *REG_SZ *//p')
[ "$run_value" = '"C:\Program Files (x86)\Pelivar\Pelivar.exe"' ] || fail "the Run value is '$run_value'"
# Wine's msi puts a per-machine package's shortcuts in the installing user's Start menu;
# Windows puts them in the common one. Either way there is one, to the installed program.
mapfile -t shortcuts < <(find "$drive/ProgramData/Microsoft/Windows/Start Menu" "$appdata/Microsoft/Windows/Start Menu" \
    -iname 'Pelivar*.lnk' 2>/dev/null)
if [ ${#shortcuts[@]} != 1 ]; then
    fail "Start-menu shortcuts: ${shortcuts[*]:-none}"
elif ! grep -aq 'C:\\Program Files (x86)\\Pelivar\\Pelivar.exe' "${shortcuts[0]}"; then
    fail "the shortcut does not point at the installed Pelivar.exe"
fi

# The same version built again replaces the installed one instead of installing beside it.
status=$(msiexec /i "$work/Pelivar-$version-rebuilt.msi")
[ "$status" = 0 ] || fail "installing the rebuilt $version ended with $status"
rebuilt_entries=$(installed)
[ "$(grep -c . <<<"$rebuilt_entries")" = 1 ] && [ "${rebuilt_entries##* }" = "$version" ] &&
    [ "$rebuilt_entries" != "$entries" ] || fail "uninstall entries after the rebuilt $version: $rebuilt_entries (before: $entries)"

# A downgrade is refused and changes nothing.
status=$(msiexec /i "$work/Pelivar-1.0.0-x86.msi")
[ "$status" != 0 ] || fail "installing 1.0.0 over $version was not refused"
[ "$(installed)" = "$rebuilt_entries" ] || fail "the refused downgrade changed the entries: $(installed)"
[ -f "$folder/Pelivar.exe" ] || fail "the refused downgrade removed the program"

# The user's own files, which the uninstall leaves alone.
mkdir -p "$appdata/Pelivar"
printf '[options]\r\ncurrency=EUR\r\n' >"$appdata/Pelivar/exval.ini"
product=$(sed 's/ .*//; s/.*\\//' <<<"$rebuilt_entries")
started=$(date +%s.%N)
status=$(msiexec /x "$product")
uninstall_time=$(seconds_since "$started")
[ "$status" = 0 ] || fail "uninstalling ended with $status"
[ -z "$(installed)" ] || fail "uninstall entries left: $(installed)"
[ ! -e "$folder" ] || fail "Program Files (x86)\\Pelivar is still there"
reg_query "$run_key" /v Pelivar | grep -q REG_SZ && fail "the Run value is still there"
left=$(find "$drive" -iname '*pelivar*' -not -path "$appdata/Pelivar*")
[ -z "$left" ] || fail "files left: $left"
# The registry files are written when the prefix's server ends.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
grep -il pelivar "$WINEPREFIX"/*.reg >/dev/null && fail "registry entries left: $(grep -ih pelivar "$WINEPREFIX"/*.reg | head -n 5)"
[ "$(cat "$appdata/Pelivar/exval.ini")" = $'[options]\r\ncurrency=EUR\r' ] || fail "the user's settings changed"

if [ "$failed" = 0 ]; then
    echo "check-msi: $(basename "$msi") $(stat -c %s "$msi") bytes; under wine64: fresh prefix ${prefix_time} s," \
         "install ${fresh_time} s, upgrade from 1.0.0 ${upgrade_time} s, uninstall ${uninstall_time} s"
    echo "check-msi: files, shortcut, Run value, upgrade, reinstall, refused downgrade and removal as expected"
fi
exit $failed
