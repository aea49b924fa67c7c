#!/usr/bin/env bash
# One simulated week of pelivar-rates runs against a loopback bank: the requests made, day by
# day, next to what the rule "fetch once the refresh time has come and the stored document is
# older than today" would make, and the bytes the bank sent. Uses the test build, whose address
# is the loopback port.
#   bench/run-week.sh [--away DAYS]     (DAYS: the computer was off that long before the week)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset test >/dev/null
cmake --build --preset test --target pelivar-rates >/dev/null
python3 bench/run-week.py build/test/bin/pelivar-rates 47311 "$@"
