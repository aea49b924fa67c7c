#!/usr/bin/env bash
# Measures under wine64 what a misbehaving bank or document costs pelivar-rates.exe, next to the
# Linux companion where both can be asked the same:
#  - how long --refresh runs against a server that stays silent, trickles its headers or its
#    body, or redirects to an https port that never answers (the build gives up after 6 s);
#  - the peak memory of --refresh against a server that sends endless headers;
#  - how long after Ctrl+C (SIGINT, which Wine turns into the console's Ctrl+C) it ends;
#  - --offline reading yearly documents of 5,000, 20,000 and 100,000 fixings and a daily
#    document of 30,000 rates, beside the Linux companion on the same files.
# Builds a 64-bit MinSizeRel pelivar-rates.exe (this machine runs no 32-bit code) and a Linux
# Release one, and uses a Wine prefix of its own (build/wineprefix-bench).
#   bench/run-windows.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-3}
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
export LANG=en_US.UTF-8
unset LC_ALL LC_TIME LANGUAGE
export WINEPREFIX=$root/build/wineprefix-bench WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
source tests/support/find-tool.sh
wine=$(find_tool wine64) || { echo "run-windows: wine64 is missing (scripts/setup.sh --tests)" >&2; exit 1; }
wineserver=$(find_tool wineserver64 wineserver) || { echo "run-windows: wineserver is missing" >&2; exit 1; }

port=47311
windows=build/win64-bench
linux=build/bench
cmake -S . -B "$windows" -G Ninja --toolchain cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DPELIVAR_RATES_URL=http://127.0.0.1:$port/nbrfxrates.xml -DPELIVAR_FETCH_TIME_LIMIT=6 >/dev/null
cmake --build "$windows" --target pelivar-rates >/dev/null
cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELIVAR_BENCH=ON -DPELIVAR_GUI=OFF >/dev/null
cmake --build "$linux" --target pelivar-rates >/dev/null

server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    "$wineserver" -k 2>/dev/null || true
}
trap cleanup EXIT
[ -d "$WINEPREFIX" ] || { mkdir -p "$WINEPREFIX" && "$wine" wineboot --init >/dev/null 2>&1; }
"$wineserver" -p 2>/dev/null || true  # already there after wineboot
portfile=$(mktemp)
python3 tests/support/loopback_server.py --port $port >"$portfile" &
server_pid=$!
for _ in $(seq 100); do [ -s "$portfile" ] && break; sleep 0.1; done
[ "$(head -n1 "$portfile")" = $port ] || { echo "run-windows: port $port is taken" >&2; exit 1; }
rm -f "$portfile"

folder=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Pelivar
python3 bench/windows_faults.py "$wine" "$windows/bin/pelivar-rates.exe" "$linux/bin/pelivar-rates" \
    "$folder" $port "$runs"
