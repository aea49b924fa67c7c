#!/usr/bin/env bash
# One simulated week of pelivar-rates runs against a loopback bank: the requests made, day by
# day, next to what the rule "fetch once the refresh time has come and the stored document is
# older than today" would make. Uses the test build, whose address is the loopback port.
#   bench/run-week.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DPELIVAR_TESTS=ON -DPELIVAR_BENCH=ON -DPELIVAR_SANITIZE=ON \
    -DPELIVAR_RATES_URL=http://127.0.0.1:47311/nbrfxrates.xml -DPELIVAR_FETCH_TIME_LIMIT=6 >/dev/null
cmake --build build/test --target pelivar-rates >/dev/null
python3 bench/run-week.py build/test/bin/pelivar-rates 47311
