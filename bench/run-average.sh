#!/usr/bin/env bash
# Builds Release and measures `pelivar-rates --offline --average` as a whole process on six yearly
# documents of the bank's form (every weekday, 38 currencies, five of them chosen): last year's
# average (its twelve months read), one of its months, next to `--offline --for DATE` on the
# same documents, run alternately in the same loop.
#   bench/run-average.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELIVAR_BENCH=ON -DPELIVAR_GUI=OFF >/dev/null
cmake --build "$build" --target pelivar-rates -j "${PELIVAR_BUILD_JOBS:-6}" >/dev/null
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
"$python" bench/reference_history.py make "$home" 6
"$python" - "$home" "$build/bin/pelivar-rates" "${1:-31}" <<'PY'
import datetime, os, statistics, subprocess, sys, time
home, program, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
env = dict(os.environ, XDG_CONFIG_HOME=home, HOME=home, LC_ALL="C")
year = datetime.date.today().year - 1
commands = {
    "--average %d" % year: [program, "--offline", "--average", str(year)],
    "--average %d-06" % year: [program, "--offline", "--average", "%d-06" % year],
    "--for %d-06-17" % year: [program, "--offline", "--for", "%d-06-17" % year],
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
