#!/usr/bin/env bash
# The installer and a running tray program, under wine64 in a fresh prefix, on an X server of its
# own with the trayer tray host:
#  - a first install starts nothing;
#  - 1.0.0 installed and its Pelivar.exe running with its icon in the tray, the current version
#    installed over it ends it as Exit does (its settings written), leaves only the new files (the
#    new file version) and no restart to ask for (not 3010), and starts the new version: a new
#    process, running the file now on disk, its icon in the tray (screenshot);
#  - the uninstall with the program running ends it and leaves no program folder and no file.
# This machine runs no 32-bit code: the packages are built by packaging/windows/build-msi.sh from
# the same Pelivar.wxs with the x86_64 test build's programs and installer actions (the 32-bit
# package itself is checked by check-msi.sh, whose programs are never started). The older
# version's programs are the same files, Pelivar.exe's version record saying 1.0.0.
#   tests/package/check-msi-running.sh <x86_64 build folder> [<artefacts folder>]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:?usage: check-msi-running.sh X86_64_BUILD [ARTEFACTS]}")
artefacts=$(realpath -m "${2:-build/msi-running-test/artefacts}")
# No address randomisation, as for the other Wine tests (scripts/test-windows.sh says why), and a
# network of its own where it may have one: the programs' address is a loopback port other tests
# use (the stored document below keeps them from fetching in any case).
if [ -z "${PELIVAR_MSI_ISOLATED:-}" ]; then
    export PELIVAR_MSI_ISOLATED=1
    isolated=()
    unshare -n true 2>/dev/null && isolated=(unshare -n)
    exec "${isolated[@]}" setarch "$(uname -m)" --addr-no-randomize "$0" "$@"
fi
failed=0
fail() { echo "check-msi-running: $*" >&2; failed=1; }
note() { echo "check-msi-running: $*"; }
now_ms() { date +%s%3N; }
# Polls a command until it succeeds or the time (seconds) is up.
wait_for() {
    local deadline=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

work=$PWD/build/msi-running-test
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
source tests/package/msi-support.sh
pids=()
cleanup() {
    local pid
    # Ends this prefix's server and every Wine process in it, then the X server and the tray.
    "$wineserver" -k 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
rm -rf "$work"
mkdir -p "$work" "$artefacts"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "check-msi-running: no project version in $build/CMakeCache.txt" >&2; exit 1; }
old=$work/old-build
mkdir -p "$old/bin" "$old/platform/win32/icon"
tests/package/pe-version.py "$build/bin/Pelivar.exe" 1.0.0 "$old/bin/Pelivar.exe"
# The companion has no version record: bytes after its image tell the old file apart.
{ cat "$build/bin/pelivar-rates.exe"; printf 'Pelivar 1.0.0'; } >"$old/bin/pelivar-rates.exe"
cp "$build/bin/InstallerActions.dll" "$old/bin/"
cp "$build/platform/win32/icon/pelivar.ico" "$old/platform/win32/icon/"
packaging/windows/build-msi.sh 1.0.0 "$old" "$work/Pelivar-1.0.0.msi"
packaging/windows/build-msi.sh "$version" "$build" "$work/Pelivar-$version.msi"

display=
for n in $(seq 200 240); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "check-msi-running: no free display number" >&2; exit 1; }
Xvfb "$display" -screen 0 800x600x24 -noreset -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
wait_for 20 xdpyinfo >/dev/null 2>&1 || { echo "check-msi-running: Xvfb did not start" >&2; exit 1; }
trayer --edge bottom --align right --height 32 --SetDockType true --transparent false >/dev/null 2>&1 &
pids+=($!)
has_tray() { xwininfo -root -tree | grep -q '"panel": ("panel" "trayer")'; }
wait_for 20 has_tray || { echo "check-msi-running: trayer did not start" >&2; exit 1; }

"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
drive=$WINEPREFIX/drive_c
folder="$drive/Program Files (x86)/Pelivar"
program='C:\Program Files (x86)\Pelivar\Pelivar.exe'
appdata=$drive/users/$(id -un)/AppData/Roaming
# A stored document dated after today: the program fetches nothing.
mkdir -p "$appdata/Pelivar"
cat >"$appdata/Pelivar/exrate.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<DataSet xmlns="http://www.bnr.ro/xsd">
  <Header><Publisher>National Bank of Romania</Publisher><PublishingDate>2099-01-01</PublishingDate></Header>
  <Body><Subject>Reference rates</Subject><OrigCurrency>RON</OrigCurrency>
    <Cube date="2099-01-01"><Rate currency="EUR">4.9771</Rate></Cube></Body>
</DataSet>
XML

# Runs msiexec silently with a log and prints its exit code, which Wine cuts to 8 bits (3010
# arrives as 194). It waits for msiexec alone: the program it starts goes on running.
msiexec() {
    local log=$1 status=0
    shift
    "$wine" msiexec "$@" /qn /l*v "$(winepath_of "$log")" >/dev/null 2>&1 || status=$?
    echo "$status"
}
winepath_of() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
# The Linux ids of this prefix's processes running the installed Pelivar.exe.
running() {
    local pid
    for pid in $(pgrep -f 'Pelivar\\Pelivar\.exe' || true); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
    done
}
none_running() { [ -z "$(running)" ]; }
one_running() { [ "$(running | wc -l)" = 1 ]; }
# The icon: a window of Wine's tray (explorer.exe) embedded in trayer's panel.
has_icon() {
    xwininfo -root -tree | sed -n '/"panel": ("panel" "trayer")/,/"trayer": ("trayer"/p' |
        grep '("explorer.exe" "explorer.exe")' | grep -qv ' 1x1+'
}
no_icon() { ! has_icon; }
# Whether the process maps the file now at the path (the same inode), not a replaced one.
runs_file_on_disk() {
    local inode
    inode=$(stat -c %i "$folder/Pelivar.exe")
    awk -v inode="$inode" '$5 == inode && /Pelivar\.exe/ {found = 1} END {exit !found}' "/proc/$1/maps"
}

status=$(msiexec "$work/install-1.0.0.log" /i "$work/Pelivar-1.0.0.msi")
[ "$status" = 0 ] || fail "installing 1.0.0 ended with $status"
sleep 2
none_running || fail "the first install started the program: $(running)"

"$wine" "$program" >>"$work/pelivar-1.0.0.log" 2>&1 &
wait_for 60 has_icon || fail "the installed 1.0.0 shows no icon in the tray"
old_pid=$(running)
[ -n "$old_pid" ] || fail "the installed 1.0.0 is not running"
printf '[options]\r\ncurrency=EUR\r\n' >"$appdata/Pelivar/exval.ini"
touch -d 2001-01-02 "$appdata/Pelivar/exval.ini"

started=$(date +%s.%N)
status=$(msiexec "$work/upgrade.log" /i "$work/Pelivar-$version.msi")
upgrade_time=$(seconds_since "$started")
[ "$status" = 0 ] || fail "installing $version over the running 1.0.0 ended with $status (194: 3010, a restart asked for)"
[ "$(installed | awk '{print $2}')" = "$version" ] || fail "after the upgrade: $(installed)"
[ -n "$old_pid" ] && [ -d "/proc/$old_pid" ] && fail "the running 1.0.0 ($old_pid) was not ended"
[ -n "$(find "$appdata/Pelivar/exval.ini" -newermt 2001-01-03)" ] || fail "the ended program did not write its settings"
for file in Pelivar.exe pelivar-rates.exe; do
    cmp -s "$folder/$file" "$build/bin/$file" || fail "Program Files (x86)\\Pelivar\\$file is not the new one"
done
shown=$(tests/package/pe-version.py "$folder/Pelivar.exe")
[ "$shown" = "$version.0" ] || fail "the installed Pelivar.exe says version $shown"
[ "$(ls "$folder" | sort | tr '\n' ' ')" = "Pelivar.exe pelivar-rates.exe " ] || fail "the program folder holds: $(ls "$folder")"
if wait_for 60 one_running; then
    new_pid=$(running)
    [ "$new_pid" != "$old_pid" ] || fail "the program running after the upgrade is the old process"
    runs_file_on_disk "$new_pid" || fail "the program running after the upgrade is not the installed file"
    wait_for 60 has_icon || fail "the new version shows no icon in the tray"
    import -window root "$artefacts/after-upgrade.png"
else
    fail "after the upgrade $(running | wc -l) programs run, not one"
fi
# The installer's log names what its actions did.
for line in 'Pelivar: ended 1 running .*(0 did not answer' 'Pelivar: started '; do
    grep -aq "$line" "$work/upgrade.log" || fail "the upgrade's log has no line like '$line'"
done

started=$(date +%s.%N)
status=$(msiexec "$work/uninstall.log" /x "$(installed_product)")
uninstall_time=$(seconds_since "$started")
[ "$status" = 0 ] || fail "uninstalling with the program running ended with $status"
grep -aq 'Pelivar: ended 1 running .*(0 did not answer' "$work/uninstall.log" || fail "the uninstall's log does not say it ended the program"
grep -aq 'Pelivar: started ' "$work/uninstall.log" && fail "the uninstall started the program"
[ -z "$(installed)" ] || fail "uninstall entries left: $(installed)"
sleep 2
none_running || fail "the program still runs after the uninstall: $(running)"
[ ! -e "$folder" ] || fail "Program Files (x86)\\Pelivar is still there: $(ls "$folder")"
left=$(find "$drive" -iname '*pelivar*' -not -path "$appdata/Pelivar*")
[ -z "$left" ] || fail "files left: $left"
wait_for 10 no_icon || fail "the icon stayed in the tray after the uninstall"
import -window root "$artefacts/after-uninstall.png"

if [ "$failed" = 0 ]; then
    note "upgrade of the running program ${upgrade_time} s, uninstall with it running ${uninstall_time} s:" \
         "ended, replaced, started again; ended and removed"
fi
exit $failed
