#!/usr/bin/env bash
# The Windows part of the test command. Builds the programs with MinGW-w64 twice:
#  - build/win32: the shipped 32-bit release. This machine runs no 32-bit x86 code, so it is
#    checked without running it: it builds, imports only system DLLs, and its stripped sizes
#    are printed;
#  - build/win64-test: the same sources for x86_64 with the tests, run under wine64 in a
#    private prefix (build/wineprefix) against the loopback test server.
# Run by scripts/test.sh after the Linux tests (which build it beforehand with --build-only);
# can also be run alone.
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
[ "${1:-}" = --build-only ] && build_only=1
root=$PWD
started=$(date +%s)

# Wine's HTTP libraries honour the proxy variables even for 127.0.0.1.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
export LANG=en_US.UTF-8
unset LC_ALL LC_TIME LANGUAGE
export WINEPREFIX=$root/build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

source tests/support/find-tool.sh
wine=$(find_tool wine64) || { echo "test-windows: wine64 is missing (scripts/setup.sh --tests)" >&2; exit 1; }
wineserver=$(find_tool wineserver64 wineserver) || { echo "test-windows: wineserver is missing" >&2; exit 1; }
export PELIVAR_WINE64=$wine
# Every Wine process maps the shared user data page at 0x7ffe0000. Wine's preloader keeps that
# address free; Debian's wine64 comes without it (package wine64-preloader), and then the kernel
# starts the heap of the loader, which is linked at 0x7d000000, anywhere in the gigabyte above it.
# About one start in ten thousand finds the page under that heap, and the program ends at once
# with status 1 and no output: Wine says why only on its err channel, which WINEDEBUG silences
# here. Without address randomisation the heap starts right after the loader, 48 MB below the page.
if [ "$build_only" = 0 ] && (( (0x$(cat /proc/self/personality) & 0x40000) == 0 )) &&
    setarch "$(uname -m)" --addr-no-randomize true 2>/dev/null; then
    exec setarch "$(uname -m)" --addr-no-randomize "$root/scripts/test-windows.sh" "$@"
fi

echo "== Windows: i686 release (build/win32)"
cmake --no-warn-unused-cli --preset win32 >/dev/null
cmake --build --preset win32
tests/win32/check-release.sh build/win32/bin

echo "== Windows: x86_64 test build (build/win64-test)"
cmake --no-warn-unused-cli --preset win64-test >/dev/null
cmake --build --preset win64-test
built=$(date +%s)
[ "$build_only" = 1 ] && exit 0

echo "== Windows: preparing the Wine prefix"
server_pid=
proxy_pid=
xvfb_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    [ -n "$proxy_pid" ] && kill "$proxy_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    # Ends this prefix's wineserver and every Wine process in it, nothing else.
    "$wineserver" -k 2>/dev/null || true
}
trap cleanup EXIT
# Windows need a display under Wine, even hidden ones: an X server of the tests' own,
# there before the prefix's first program, which fixes the display for the desktop.
for n in $(seq 160 199); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then
        Xvfb :$n -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=:$n
        break
    fi
done
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# One server for the whole run, so that each test does not pay for starting it.
"$wineserver" -p
"$wine" wineboot --init >/dev/null 2>&1
# Wine's desktop process ends a while after its last program. The next program to open a window
# starts it again, and the new desktop inherits that program's output: CTest would then wait some
# twenty seconds for it after every test. A command prompt waiting on a pipe keeps the desktop
# for the whole run, and ends when this script closes the pipe.
keep_desktop=$(mktemp -u)
mkfifo "$keep_desktop"
"$wine" cmd.exe <"$keep_desktop" >/dev/null 2>&1 &
exec 9>"$keep_desktop"
rm -f "$keep_desktop"
prepared=$(date +%s)

# The loopback web server on the Linux side; the Windows tests steer it over HTTP. The tests'
# fixed day (TodayText in tests/support/TestSupport.h) is its today, as it is for the servers the
# Linux tests start themselves: a document of the real day is one of the tests' future.
today=$(sed -n 's/.*TodayText = "\([0-9-]*\)".*/\1/p' tests/support/TestSupport.h)
[ -n "$today" ] || { echo "test-windows: no TodayText in tests/support/TestSupport.h" >&2; exit 1; }
portfile=$(mktemp)
python3 tests/support/loopback_server.py --port 0 --today "$today" >"$portfile" &
server_pid=$!
for _ in $(seq 100); do [ -s "$portfile" ] && break; sleep 0.1; done
export PELIVAR_LOOPBACK_PORT=$(head -n1 "$portfile")
rm -f "$portfile"
[ -n "$PELIVAR_LOOPBACK_PORT" ] || { echo "test-windows: the loopback server did not start" >&2; exit 1; }
# The test proxy, set in the prefix's Internet settings by the proxy tests themselves.
portfile=$(mktemp)
python3 tests/support/loopback_proxy.py --port 0 >"$portfile" &
proxy_pid=$!
for _ in $(seq 100); do [ -s "$portfile" ] && break; sleep 0.1; done
export PELIVAR_PROXY_PORT=$(head -n1 "$portfile")
rm -f "$portfile"
[ -n "$PELIVAR_PROXY_PORT" ] || { echo "test-windows: the test proxy did not start" >&2; exit 1; }

echo "== Windows: tests under wine64"
# Cases whose expectations hold only on POSIX, each with its reason, in one list.
skip=$(awk '/^[[:space:]]*#/ {next} NF {print $1}' tests/win32/posix-only-cases.txt | paste -sd'|' -)
status=0
# One at a time: the tests share one loopback server and count its requests.
ctest --test-dir build/win64-test --output-on-failure --timeout 300 ${skip:+-E "^($skip)\$"} || status=$?

echo "== Windows: the dialogs and the screen at 144 dpi"
# The dialogs' screenshots, system font and 1.5 times larger, at 96 and 144 dpi, for a person to look at.
shots=build/win64-test/artefacts/wine-dialogs
mkdir -p "$shots"
for dpi in 96 144; do
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null 2>&1
    mkdir -p "$shots/$dpi"
    PELIVAR_EXPECT_DPI=$dpi PELIVAR_SCREENSHOTS=$("$wine" winepath -w "$root/$shots/$dpi" 2>/dev/null) \
        "$wine" build/win64-test/bin/win32_tests.exe \
        --gtest_filter='Win32Toolkit.ScreenAt*:Win32Dialogs.DialogsShowTheirWholeText*:Win32HistoryWindow.*:Win32FormLabel.*:Win32TextControls.*:Win32InvoiceRateWindowTest.ShowsWholeTexts*:Win32SaveDialogTest.*' </dev/null || status=1
    for bmp in "$shots/$dpi"/*.bmp; do [ -e "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"; done
done
"$wine" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
tested=$(date +%s)

echo "== Windows: the tray program end to end"
# The tray of the ctest display goes with its Wine processes; the program starts afresh.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
"$wineserver" -p
linux_companion=build/test/bin/pelivar-rates
[ -x "$linux_companion" ] || linux_companion=
tests/e2e/wine_e2e.sh build/win64-test/bin/Pelivar.exe build/win64-test/bin/pelivar-rates.exe \
    "$linux_companion" build/win64-test/artefacts/wine-e2e || status=1
# The program folder under Romanian user names, in code pages 1252 and 1250.
tests/e2e/wine_names_e2e.sh build/win64-test/bin/pelivar-rates.exe build/win64-test/bin/Pelivar.exe \
    build/win64-test/artefacts/wine-names || status=1
finished=$(date +%s)

echo "== Windows: build $((built - started)) s, prefix $((prepared - built)) s, tests $((tested - prepared)) s," \
     "end to end $((finished - tested)) s, total $((finished - started)) s"
exit $status
