#!/usr/bin/env bash
# Figures of the tray program under Xvfb + trayer (no fetch happens: the stored document is
# dated far ahead): start to icon in the tray, left click to pop-up mapped, the hold and the
# slide's tick interval, resident memory, and wake-ups while idle with the pop-up hidden. Then
# left click to pop-up mapped with a fetch due at every click, the loopback bank answering
# nothing for 2 s. Last, start to icon and the first click to pop-up under each language of
# PELIVAR_BENCH_LANGUAGES (default "C.UTF-8 ro_RO.UTF-8": values of LANG; "C.UTF-8:ro" is LANG
# with the settings file's language key), the runs taken in turn so that the machine's load
# falls on each alike.
#
#   bench/run-gui.sh [path/to/pelivar]     (default: builds build/bench-gui in Release)
#   PELIVAR_BENCH_RUNS=5 PELIVAR_BENCH_IDLE_SECONDS=60 PELIVAR_BENCH_LANGUAGES="C.UTF-8 ro_RO.UTF-8" bench/run-gui.sh
#
# Start to icon and click to pop-up are timed by bench/XEventTimer.cpp, which waits for the X
# server's events themselves, each beside its reference run the same way: the bare Qt 6 tray
# program (bench/BareTray.cpp) and a bare Xlib pop-up. The slide is timed by reading `xev` on
# the root window as events arrive (a pipe hop, well under a millisecond a step).
set -euo pipefail
cd "$(dirname "$0")/.."

# The bank's address is the loopback port, where the last figure's slow bank listens.
build=build/bench-gui
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELIVAR_GUI=ON -DPELIVAR_BENCH=ON \
    -DPELIVAR_RATES_URL=http://127.0.0.1:47311/nbrfxrates.xml >/dev/null
targets=(pelivar_bench_x_events pelivar_bench_bare_tray)
[ -z "${1:-}" ] && targets+=(pelivar)
cmake --build "$build" --target "${targets[@]}" >/dev/null
program=${1:-$build/bin/pelivar}

exec python3 - "$program" "$build/bin/pelivar_bench_x_events" "$build/bin/pelivar_bench_bare_tray" <<'PYTHON'
import os, re, statistics, subprocess, sys, tempfile, threading, time, shutil

sys.path.insert(0, os.path.join(os.getcwd(), "tests", "e2e"))
import tray_e2e as e2e

program = os.path.abspath(sys.argv[1])
timer = os.path.abspath(sys.argv[2])
bare_tray = os.path.abspath(sys.argv[3])
runs = int(os.environ.get("PELIVAR_BENCH_RUNS", "5"))
idle_seconds = int(os.environ.get("PELIVAR_BENCH_IDLE_SECONDS", "60"))
languages = os.environ.get("PELIVAR_BENCH_LANGUAGES", "C.UTF-8 ro_RO.UTF-8").split()
e2e.step = lambda text: None  # keep the output to the figures


class RootEvents:
    """Map, unmap and configure events of top-level windows, stamped as xev reports them."""

    def __init__(self, desktop):
        self.events = []
        self.lock = threading.Lock()
        self.process = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                                        env=desktop.env(), stdout=subprocess.PIPE, text=True)
        desktop.processes.append(self.process)
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        kind = None
        for line in self.process.stdout:
            stamp = time.monotonic()
            head = re.match(r"(\w+) event,", line)
            if head:
                kind = head.group(1)
                continue
            match = re.search(r"window (0x[0-9a-f]+)(?:, \((-?\d+),(-?\d+)\))?", line)
            if kind in ("MapNotify", "UnmapNotify", "ConfigureNotify") and match:
                top = int(match.group(3)) if match.group(3) else None
                with self.lock:
                    self.events.append((stamp, kind, int(match.group(1), 16), top))
                kind = None

    def since(self, start, kind=None, window=None):
        with self.lock:
            return [e for e in self.events
                    if e[0] >= start and (kind is None or e[1] == kind) and (window is None or e[2] == window)]


def ms(seconds):
    return "%.1f ms" % (seconds * 1000)


def summary(values):
    values = sorted(values)
    return "median %s, min %s, max %s (n=%d)" % (ms(statistics.median(values)), ms(values[0]), ms(values[-1]), len(values))


def timed(desktop, *args):
    """The figures XEventTimer prints, one a line, in seconds."""
    result = subprocess.run([timer] + [str(a) for a in args], env=desktop.env(), capture_output=True, text=True,
                            timeout=120)
    if result.returncode != 0:
        raise RuntimeError("x-events %s failed: %s" % (args[0], result.stderr.strip()))
    return [float(line) / 1000 for line in result.stdout.split()]


def ratio(values, reference):
    return "%.2f" % (statistics.median(values) / statistics.median(reference))


def threads_switches(pid):
    total = {}
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            text = f.read()
        name = re.search(r"^Name:\s*(.*)$", text, re.M).group(1)
        switches = sum(int(v) for v in re.findall(r"ctxt_switches:\s*(\d+)", text))
        total[task] = (name, switches)
    return total


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s*(\d+)", f.read()).group(1))


home = tempfile.mkdtemp(prefix="pelivar-bench-")
try:
    e2e.prepare_home(home)
    with e2e.Desktop(home) as desktop:
        desktop.start_tray()
        startup, startup_bare = [], []
        for _ in range(runs):  # side by side, one start of each in turn
            startup += timed(desktop, "icon", 1, program)
            startup_bare += timed(desktop, "icon", 1, bare_tray)
        print("start to icon in the tray (X events): " + summary(startup))
        print("bare Qt tray, start to icon (X events): " + summary(startup_bare))
        print("start to icon ratio: " + ratio(startup, startup_bare))

        bare = subprocess.Popen([timer, "bare-popup", "100", "100"], env=desktop.env(),
                                stdout=subprocess.PIPE, text=True)
        desktop.processes.append(bare)
        bare.stdout.readline()
        bare_clicks = timed(desktop, "click", runs + 1, 111, 111)
        bare.terminate()
        bare.wait()
        bare = desktop.start([bare_tray], desktop.env())
        window, info = e2e.wait_for("icon", lambda: desktop.docked_icon(bare.pid))
        bare_qt_clicks = timed(desktop, "click", runs + 1, info["left"] + info["width"] // 2,
                               info["top"] + info["height"] // 2)
        bare.terminate()
        bare.wait()

        events = RootEvents(desktop)
        process = desktop.start([program], desktop.env())
        icon = e2e.wait_for("icon", lambda: desktop.docked_icon(process.pid))
        window, info = icon
        desktop.move_pointer(info["left"] + info["width"] // 2, info["top"] + info["height"] // 2)
        time.sleep(1)  # let start-up settle before the first click
        print("resident memory after start: %d KiB" % rss_kib(process.pid))

        clicks_from = time.monotonic()
        click_to_map = timed(desktop, "click", runs + 1, info["left"] + info["width"] // 2,
                             info["top"] + info["height"] // 2)
        popup = e2e.wait_for("map", lambda: (events.since(clicks_from, "MapNotify") or [None])[-1])[2]
        print("left click to pop-up mapped (X events), first: %s; again while shown: %s"
              % (ms(click_to_map[0]), summary(click_to_map[1:])))
        print("bare Xlib pop-up, click to mapped (X events), first: %s; again: %s"
              % (ms(bare_clicks[0]), summary(bare_clicks[1:])))
        print("bare Qt tray, click to pop-up mapped (X events), first: %s; again: %s"
              % (ms(bare_qt_clicks[0]), summary(bare_qt_clicks[1:])))
        print("click to pop-up ratio: " + ratio(click_to_map[1:], bare_clicks[1:]))
        print("click to pop-up ratio to the bare Qt tray: " + ratio(click_to_map[1:], bare_qt_clicks[1:]))

        shown = events.since(0, "MapNotify", popup)[-1][0]
        e2e.wait_for("unmap", lambda: events.since(shown, "UnmapNotify", popup), timeout=60)
        # Configure events in the first second come from showing and raising, not from the slide.
        moves = events.since(shown + 1.0, "ConfigureNotify", popup)
        gone = events.since(shown, "UnmapNotify", popup)[0][0]
        print("hold (map to first slide step): %s" % ms(moves[0][0] - shown))
        ticks = [b[0] - a[0] for a, b in zip(moves, moves[1:])] + [gone - moves[-1][0]]
        print("slide: %d steps of 1 px; tick interval %s" % (len(moves), summary(ticks)))
        print("slide overall: %s for %d ticks, %.2f ms per tick"
              % (ms(gone - moves[0][0]), len(ticks), (gone - moves[0][0]) * 1000 / len(ticks)))

        time.sleep(1)
        before = threads_switches(process.pid)
        cpu_before = open("/proc/%d/stat" % process.pid).read().split()
        time.sleep(idle_seconds)
        after = threads_switches(process.pid)
        cpu_after = open("/proc/%d/stat" % process.pid).read().split()
        woken = {task: after[task][1] - before.get(task, (None, 0))[1] for task in after}
        per_minute = sum(woken.values()) * 60.0 / idle_seconds
        detail = ", ".join("%s %d" % (after[t][0], n) for t, n in sorted(woken.items()))
        ticks_used = (int(cpu_after[13]) + int(cpu_after[14])) - (int(cpu_before[13]) + int(cpu_before[14]))
        print("idle, pop-up hidden, %d s: %.1f context switches per minute over all threads (%s); "
              "CPU %d clock ticks" % (idle_seconds, per_minute, detail, ticks_used))
        print("resident memory when idle: %d KiB" % rss_kib(process.pid))
        process.terminate()
        process.wait()
finally:
    shutil.rmtree(home, ignore_errors=True)

# A fetch due at every click: a stored document of long ago, a bank that takes each request and
# answers nothing for 2 s (the fetch then fails, so the next click is due again).
home = tempfile.mkdtemp(prefix="pelivar-bench-")
try:
    e2e.prepare_home(home, e2e.RATES_DOCUMENT.replace("2099-12-31", "2001-01-02"),
                     e2e.SETTINGS.replace("23:59:59", "00:00:00"))
    with e2e.RatesServer("http://127.0.0.1:47311/nbrfxrates.xml") as server, e2e.Desktop(home) as desktop:
        server.answer_with("name=silent&seconds=2")
        desktop.start_tray()
        events = RootEvents(desktop)
        process = desktop.start([program], desktop.env())
        window, info = e2e.wait_for("icon", lambda: desktop.docked_icon(process.pid))
        desktop.move_pointer(info["left"] + info["width"] // 2, info["top"] + info["height"] // 2)
        time.sleep(1)
        click_to_map = []
        for _ in range(runs + 1):
            requests = server.requests()
            t = time.monotonic()
            desktop.click(1)
            stamp, kind, popup, top = e2e.wait_for(
                "map", lambda: (events.since(t, "MapNotify") or [None])[0], interval=0.001)
            click_to_map.append(stamp - t)
            e2e.wait_for("the fetch", lambda: server.requests() > requests)
            time.sleep(2.5)  # the fetch gives up; the pop-up goes on sliding
            desktop.click(3)  # hides the pop-up, so that the next click maps it again
            desktop.key("Escape")
            time.sleep(2.5)  # the right click's own fetch gives up too
        print("left click to pop-up mapped with a fetch due, the bank silent for 2 s, first: %s; then: %s"
              % (ms(click_to_map[0]), summary(click_to_map[1:])))
        process.terminate()
        process.wait()
finally:
    shutil.rmtree(home, ignore_errors=True)

# Each language: a start to the icon and the first left click to the pop-up mapped (the pop-up
# made then, with its texts), the languages in turn within each run.
home = tempfile.mkdtemp(prefix="pelivar-bench-")
try:
    folder = e2e.prepare_home(home)
    with e2e.Desktop(home) as desktop:
        desktop.start_tray()
        events = RootEvents(desktop)
        startup = {language: [] for language in languages}
        first_click = {language: [] for language in languages}
        for _ in range(runs):
            for language in languages:
                lang, _, key = language.partition(":")
                with open(os.path.join(folder, "exval.ini"), "w") as f:
                    f.write(e2e.SETTINGS + ("language=%s\n" % key if key else ""))
                t = time.monotonic()
                process = desktop.start([program], dict(desktop.env(), LANG=lang))
                window, info = e2e.wait_for("icon", lambda: desktop.docked_icon(process.pid), interval=0.001)
                startup[language].append(time.monotonic() - t)
                desktop.move_pointer(info["left"] + info["width"] // 2, info["top"] + info["height"] // 2)
                time.sleep(1)  # let start-up settle before the click
                t = time.monotonic()
                desktop.click(1)
                e2e.wait_for("map", lambda: events.since(t, "MapNotify"), interval=0.001)
                first_click[language].append(events.since(t, "MapNotify")[0][0] - t)
                process.terminate()
                process.wait()
        for language in languages:
            print("LANG=%s: start to icon in the tray (polled): %s" % (language, summary(startup[language])))
            print("LANG=%s: first left click to pop-up mapped: %s" % (language, summary(first_click[language])))
finally:
    shutil.rmtree(home, ignore_errors=True)
PYTHON
