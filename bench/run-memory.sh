#!/usr/bin/env bash
# Idle resident memory of the tray program beside the smallest Qt 6 tray program
# (bench/BareTray.cpp), side by side under one Xvfb with trayer: each is started, docked,
# left-clicked once so its pop-up shows and hides again, then left idle. Prints the median
# resident memory of each over the rounds, the ratio, and where the memory of the last round
# lies (heap and other anonymous memory, each library, font and icon files).
#
#   bench/run-memory.sh            PELIVAR_BENCH_RUNS=3 PELIVAR_BENCH_IDLE_SECONDS=10
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/bench-memory
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELIVAR_BENCH=ON -DPELIVAR_GUI=ON >/dev/null
cmake --build "$build" --target pelivar pelivar_bench_bare_tray >/dev/null

exec python3 - "$build/bin/pelivar" "$build/bin/pelivar_bench_bare_tray" <<'PYTHON'
import collections, os, re, shutil, statistics, sys, tempfile, time

sys.path.insert(0, os.path.join(os.getcwd(), "tests", "e2e"))
import tray_e2e as e2e

programs = {"pelivar": os.path.abspath(sys.argv[1]), "bare Qt tray": os.path.abspath(sys.argv[2])}
runs = int(os.environ.get("PELIVAR_BENCH_RUNS", "3"))
idle_seconds = int(os.environ.get("PELIVAR_BENCH_IDLE_SECONDS", "10"))
e2e.step = lambda text: None


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s*(\d+)", f.read()).group(1))


def where(pid):
    """Resident KiB by what is mapped: [heap], anonymous, or the file's name."""
    totals = collections.Counter()
    name = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
            if head:
                path = head.group(1).strip()
                name = os.path.basename(path) if path.startswith("/") else (path or "anonymous")
                continue
            if line.startswith("Rss:"):
                totals[name] += int(line.split()[1])
    return totals


def measure(desktop, program):
    process = desktop.start([program], desktop.env())
    window, info = e2e.wait_for("icon", lambda: desktop.docked_icon(process.pid))
    desktop.move_pointer(info["left"] + info["width"] // 2, info["top"] + info["height"] // 2)
    time.sleep(0.5)
    desktop.click(1)
    time.sleep(8)  # shown for five seconds, then gone
    time.sleep(idle_seconds)
    rss = rss_kib(process.pid)
    parts = where(process.pid)
    process.terminate()
    process.wait()
    return rss, parts


home = tempfile.mkdtemp(prefix="pelivar-bench-")
try:
    e2e.prepare_home(home)
    results = {name: [] for name in programs}
    parts = {}
    with e2e.Desktop(home) as desktop:
        desktop.start_tray()
        for _ in range(runs):
            for name, program in programs.items():
                rss, parts[name] = measure(desktop, program)
                results[name].append(rss)
    medians = {name: statistics.median(values) for name, values in results.items()}
    for name, values in results.items():
        print("%-13s idle resident memory: median %.1f MiB (%s KiB)"
              % (name, medians[name] / 1024, ", ".join(str(v) for v in values)))
    print("ratio: %.3f" % (medians["pelivar"] / medians["bare Qt tray"]))
    print("\nwhere it lies (KiB, last round): pelivar / bare Qt tray / difference")
    a, b = parts["pelivar"], parts["bare Qt tray"]
    for key in sorted(set(a) | set(b), key=lambda k: -(a[k] - b[k])):
        if abs(a[key] - b[key]) >= 64 or a[key] >= 1024:
            print("  %-40s %7d %7d %+7d" % (key[:40], a[key], b[key], a[key] - b[key]))
finally:
    shutil.rmtree(home, ignore_errors=True)
PYTHON
