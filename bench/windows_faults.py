#!/usr/bin/env python3
"""The measurements of bench/run-windows.sh, which prepares the programs, the Wine prefix and the
loopback bank on the programs' built-in port.

  windows_faults.py WINE PELIVAR_RATES_EXE LINUX_PELIVAR_RATES FOLDER PORT RUNS
"""

import datetime
import glob
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

wine, exe, linux, folder, port, runs = sys.argv[1:7]
port, runs = int(port), int(runs)
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
today = datetime.date.today()


def bank(command):
    return opener.open("http://127.0.0.1:%d/control/%s" % (port, command), timeout=10).read().decode().strip()


def settings(into):
    os.makedirs(os.path.join(into, "history"), exist_ok=True)
    with open(os.path.join(into, "exval.ini"), "w") as ini:
        ini.write("[options]\r\ncurrency=EUR,USD,HUF\r\nrefreshtime=0:00:00\r\n")


def peak_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run_windows(*arguments, on_start=None):
    """Runs pelivar-rates.exe; its seconds, exit status and peak resident memory in KiB."""
    start = time.perf_counter()
    process = subprocess.Popen([wine, exe, *arguments], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    if on_start:
        on_start(process)
    while process.poll() is None:
        peak = max(peak, peak_kib(process.pid) or 0)
        time.sleep(0.02)
    return time.perf_counter() - start, process.returncode, peak


def median_ms(command, env=None):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times), done


print("== The whole fetch's limit (this build: 6 s), pelivar-rates.exe --refresh")
settings(folder)
cases = [
    ("silent after the request", "mode?name=silent&seconds=100"),
    ("headers one byte each half second", "mode?name=headertrickle&seconds=100"),
    ("redirect to an https port that never accepts",
     "mode?name=redirect&to=https://127.0.0.1:%s/" % bank("blackhole")),
    ("body two bytes a second", "mode?name=trickle&seconds=100"),
]
for name, mode in cases:
    bank("reset")
    bank(mode)
    seconds, status, _ = run_windows("--refresh")
    print("%-46s %5.1f s, exit %d" % (name, seconds, status))

print("== Endless headers: peak resident memory of pelivar-rates.exe --refresh")
bank("reset")
_, _, normal = run_windows("--refresh")
bank("mode?name=headerbomb&count=300000&size=1024")
seconds, status, bomb = run_windows("--refresh")
print("an ordinary fetch: %d KiB; 300,000 headers of 1 KiB: %d KiB (%+d KiB), ended after %.1f s, exit %d"
      % (normal, bomb, bomb - normal, seconds, status))

print("== Ctrl+C (SIGINT) during a fetch the bank holds up")
bank("reset")
bank("mode?name=silent&seconds=100")
pressed = {}


def press_when_asked(process):
    deadline = time.time() + 20
    while bank("count") == "0" and time.time() < deadline:
        time.sleep(0.05)
    time.sleep(1)
    pressed["at"] = time.perf_counter()
    process.send_signal(signal.SIGINT)


seconds, status, _ = run_windows("--refresh", on_start=press_when_asked)
ended = (time.perf_counter() - pressed["at"]) * 1000 if "at" in pressed else float("nan")
leftovers = glob.glob(os.path.join(folder, "exrate.xml.*"))
print("ended %.0f ms after Ctrl+C, exit %d, temporary files left: %d" % (ended, status, len(leftovers)))
bank("reset")


def yearly(fixings):
    days = [datetime.date(today.year, 1, 1) + datetime.timedelta(days=i) for i in range(340)]
    cubes = "".join('<Cube date="%s"><Rate currency="EUR">5.%04d</Rate><Rate currency="USD">4.3800</Rate>'
                    '<Rate currency="HUF" multiplier="100">1.3420</Rate></Cube>' % (days[i % 340], i % 10000)
                    for i in range(fixings))
    return ('<?xml version="1.0" encoding="utf-8"?><DataSet xmlns="http://www.bnr.ro/xsd"><Header>'
            "<Publisher>National Bank of Romania</Publisher><PublishingDate>%s</PublishingDate>"
            "<MessageType>DR</MessageType></Header><Body><Subject>Reference rates</Subject>"
            "<OrigCurrency>RON</OrigCurrency>%s</Body></DataSet>" % (today, cubes))


def daily(rates):
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    codes = [letters[i // 676 % 26] + letters[i // 26 % 26] + letters[i % 26] for i in range(rates - 3)]
    body = "".join('<Rate currency="%s">1.%04d</Rate>' % (code, i % 10000) for i, code in enumerate(codes))
    body += '<Rate currency="EUR">5.0960</Rate><Rate currency="USD">4.3800</Rate>'
    body += '<Rate currency="HUF" multiplier="100">1.3420</Rate>'
    return ('<?xml version="1.0" encoding="utf-8"?><DataSet xmlns="http://www.bnr.ro/xsd"><Header>'
            "<Publisher>National Bank of Romania</Publisher><PublishingDate>%s</PublishingDate>"
            "<MessageType>DR</MessageType></Header><Body><Subject>Reference rates</Subject>"
            '<OrigCurrency>RON</OrigCurrency><Cube date="%s">%s</Cube></Body></DataSet>' % (today, today, body))


print("== Reading, whole process, median of %d runs (Windows under wine64 | Linux)" % runs)
home = tempfile.mkdtemp()
linux_folder = os.path.join(home, "Pelivar")
settings(linux_folder)
linux_env = dict(os.environ, XDG_CONFIG_HOME=home, HOME=home, LC_ALL="C")
days = str((today - datetime.date(today.year, 1, 1)).days)
try:
    base_windows, _ = median_ms([wine, exe, "--version"])
    base_linux, _ = median_ms([linux, "--version"], linux_env)
    print("%-44s %9.0f ms | %7.1f ms" % ("starting the process (--version)", base_windows, base_linux))
    documents = [("yearly document, %s fixings" % format(n, ","), "history/nbrfxrates%d.xml" % today.year,
                  yearly(n), ["--offline", "--history", days]) for n in (5000, 20000, 100000)]
    documents.append(("daily document, 30,000 rates", "exrate.xml", daily(30000), ["--offline"]))
    for name, path, text, arguments in documents:
        for into in (folder, linux_folder):
            for old in glob.glob(os.path.join(into, "history", "*.xml")) + glob.glob(os.path.join(into, "exrate.xml")):
                os.remove(old)
            with open(os.path.join(into, path), "w") as out:
                out.write(text)
        windows_ms, windows_done = median_ms([wine, exe, *arguments])
        linux_ms, linux_done = median_ms([linux, *arguments], linux_env)
        same = windows_done.stdout.replace(b"\r\n", b"\n") == linux_done.stdout
        print("%-44s %9.0f ms | %7.1f ms   (less the start: %.0f | %.1f; %s)"
              % (name, windows_ms, linux_ms, windows_ms - base_windows, linux_ms - base_linux,
                 "same output" if same else "OUTPUTS DIFFER"))
finally:
    shutil.rmtree(home)
