#!/usr/bin/env bash
# Builds Release and measures `pelivar-rates --offline --history 1825` as a whole process on five
# yearly documents of the bank's form (every weekday, 38 currencies, five of them chosen), next to
# a Python ElementTree script printing the same table, run alternately in the same loop.
#   bench/run-history.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELIVAR_BENCH=ON -DPELIVAR_GUI=OFF >/dev/null
cmake --build "$build" --target pelivar-rates >/dev/null
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
"$python" bench/reference_history.py make "$home" 6   # 1825 days reach into a sixth year
"$python" bench/reference_history.py measure "$home" 1825 "$build/bin/pelivar-rates" "${1:-31}"
