#!/usr/bin/env bash
# Builds Release and measures `pelivar-rates --offline --for DATE` as a whole process on six
# yearly documents of the bank's form (every weekday, 38 currencies, five of them chosen), next to
# `--offline --history 1825` on the same documents, run alternately in the same loop. DATE is 2
# January of this year, whose answer needs two yearly documents, and a day in the middle of the
# year before, which needs one.
#   bench/run-invoice-rate.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELIVAR_BENCH=ON -DPELIVAR_GUI=OFF >/dev/null
cmake --build "$build" --target pelivar-rates >/dev/null
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
"$python" bench/reference_history.py make "$home" 6
"$python" - "$home" "$build/bin/pelivar-rates" "${1:-31}" <<'PY'
import datetime, os, statistics, subprocess, sys, time
home, program, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
env = dict(os.environ, XDG_CONFIG_HOME=home, HOME=home, LC_ALL="C")
year = datetime.date.today().year
commands = {
    "--for %d-01-02" % year: [program, "--offline", "--for", "%d-01-02" % year],
    "--for %d-06-17" % (year - 1): [program, "--offline", "--for", "%d-06-17" % (year - 1)],
    "--history 1825": [program, "--offline", "--history", "1825"],
}
times = {name: [] for name in commands}
for _ in range(runs):
    for name, command in commands.items():
        start = time.perf_counter()
        done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        times[name].append((time.perf_counter() - start) * 1000)
        if done.returncode != 0:
            sys.exit("%s failed: %s" % (name, done.stderr.decode()))
for name, values in times.items():
    print("pelivar-rates --offline %-16s median %6.2f ms  (min %.2f, max %.2f, %d runs)"
          % (name, statistics.median(values), min(values), max(values), runs))
PY
