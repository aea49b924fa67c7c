#!/usr/bin/env bash
# How `pelivar-rates --offline --history 36525` grows with the chosen currencies: 101 yearly
# documents of the bank's form (every weekday, 38 currencies), 5 and then all 38 chosen, run in
# turn as whole processes. Prints each one's median time, its time per value printed and its peak
# resident memory (GNU time, package "time"), and the ratio of the times per value.
#   bench/run-history-scale.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELIVAR_BENCH=ON -DPELIVAR_GUI=OFF >/dev/null
cmake --build "$build" --target pelivar-rates >/dev/null
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
python3 bench/reference_history.py make "$home" 101
exec python3 - "$home" "$build/bin/pelivar-rates" "${1:-5}" <<'PYTHON'
import os, re, statistics, subprocess, sys, time
sys.path.insert(0, "bench")
import reference_history

home, program, runs = sys.argv[1], os.path.abspath(sys.argv[2]), int(sys.argv[3])
ini = os.path.join(home, "Pelivar", "exval.ini")
env = dict(os.environ, XDG_CONFIG_HOME=home, LC_ALL="C")
chosen = {"5 currencies": reference_history.CURRENCIES, "38 currencies": ",".join(reference_history.CODES)}
times = {name: [] for name in chosen}
peaks = {name: [] for name in chosen}
values = {}
peak_file = os.path.join(home, "peak")
for _ in range(runs):
    for name, currencies in chosen.items():
        with open(ini, "w") as f:
            f.write("[options]\ncurrency=%s\nrefreshtime=13:00:00\n" % currencies)
        # Through GNU time: a child's peak counts what it had before exec, here a copy of Python.
        start = time.monotonic()
        output = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file, program, "--offline", "--history",
                                 "36525"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout
        times[name].append(time.monotonic() - start)
        with open(peak_file) as f:
            peaks[name].append(int(f.read().split()[-1]))
        lines = output.decode().splitlines()
        values[name] = sum(1 for line in lines[1:] for field in line.split("\t")[1:] if field)
per_value = {}
for name in chosen:
    median = statistics.median(times[name])
    per_value[name] = median / values[name]
    print("%s: median %.1f ms for %d values, %.1f ns a value; peak resident memory %.1f MiB"
          % (name, median * 1000, values[name], per_value[name] * 1e9, max(peaks[name]) / 1024))
print("time per value, 38 / 5 currencies: %.2f" % (per_value["38 currencies"] / per_value["5 currencies"]))
PYTHON
