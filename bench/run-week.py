#!/usr/bin/env python3
"""One simulated week of pelivar-rates runs against a loopback bank, counting the requests.

pelivar-rates runs every 20 minutes from 8:00 to 20:00, Monday to Sunday, with its clock set by
libfaketime (TZ=Europe/Bucharest, so the user's time is the bank's). The bank publishes each
banking day's fixing at 13:05, on Wednesday late, at 13:41. The refresh time is 13:30. Beside the
count the program made, the script counts what the rule "fetch once the refresh time has come and
the stored document is dated before today" would have made against the same bank, and the body
bytes the bank sent. The bank sends ETag and Last-Modified and answers 304 to a request that
names them, as the real one does. With --away DAYS the stored document at the start is that many
days older (the computer was off): the first fetch then catches up on the missed fixings.

    bench/run-week.py PELIVAR_RATES_BUILT_FOR_PORT_47311 [PORT] [--away DAYS]
"""
import datetime
import os
import subprocess
import sys
import tempfile
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "tests", "support", "loopback_server.py")
MONDAY = datetime.date(2026, 12, 14)
PUBLISHED = {0: (13, 5), 1: (13, 5), 2: (13, 41), 3: (13, 5), 4: (13, 5)}  # weekday -> time
REFRESH = datetime.time(13, 30)


def fake_time_library():
    for root, _, files in os.walk("/usr/lib"):
        if root.endswith("faketime") and "libfaketime.so.1" in files:
            return os.path.join(root, "libfaketime.so.1")
    sys.exit("run-week: libfaketime is missing (apt-get install faketime)")


def newest_fixing(moment):
    """The newest fixing the bank has published by moment."""
    day = moment.date()
    while True:
        published = PUBLISHED.get(day.weekday())
        if published and datetime.datetime.combine(day, datetime.time(*published)) <= moment:
            return day
        day -= datetime.timedelta(days=1)


def control(port, path):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open("http://127.0.0.1:%d/control/%s" % (port, path), timeout=10) as answer:
        return answer.read().decode().strip()


def main():
    args = sys.argv[1:]
    away = 0
    if "--away" in args:
        at = args.index("--away")
        away = int(args[at + 1])
        del args[at:at + 2]
    program = os.path.abspath(args[0])
    port = int(args[1]) if len(args) > 1 else 47311
    library = fake_time_library()
    server = subprocess.Popen([sys.executable, SERVER, "--port", str(port)], stdout=subprocess.PIPE, text=True)
    try:
        if server.stdout.readline().strip() != str(port):
            sys.exit("run-week: the loopback server did not start on port %d" % port)
        with tempfile.TemporaryDirectory() as home:
            folder = os.path.join(home, "config", "Pelivar")
            os.makedirs(folder)
            with open(os.path.join(folder, "exval.ini"), "w") as f:
                f.write("[options]\ncurrency=EUR\nrefreshtime=13:30:00\n")
            start = datetime.datetime.combine(MONDAY, datetime.time(8, 0))
            first = newest_fixing(start - datetime.timedelta(days=away))
            control(port, "mode?name=doc&date=" + first.isoformat())
            opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
            with opener.open("http://127.0.0.1:%d/nbrfxrates.xml" % port) as answer, \
                    open(os.path.join(folder, "exrate.xml"), "wb") as f:
                f.write(answer.read())
            control(port, "reset")
            env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), TZ="Europe/Bucharest",
                       LD_PRELOAD=library, FAKETIME_DONT_FAKE_MONOTONIC="1",
                       ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
            for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"):
                env.pop(name, None)

            written_stored, written_total = first, 0
            print("day         requests     bytes  written rule")
            for offset in range(7):
                day = MONDAY + datetime.timedelta(days=offset)
                before, written_day = int(control(port, "count")), 0
                bytes_before = int(control(port, "bytes"))
                moment = datetime.datetime.combine(day, datetime.time(8, 0))
                while moment.time() <= datetime.time(20, 0):
                    newest = newest_fixing(moment)
                    control(port, "mode?name=doc&date=" + newest.isoformat())
                    env["FAKETIME"] = "@" + moment.strftime("%Y-%m-%d %H:%M:%S")
                    subprocess.run([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   check=False)
                    if moment.time() >= REFRESH and written_stored < day:
                        written_day += 1
                        written_stored = newest
                    moment += datetime.timedelta(minutes=20)
                made = int(control(port, "count")) - before
                sent = int(control(port, "bytes")) - bytes_before
                written_total += written_day
                print("%s  %8d  %8d  %12d" % (day.strftime("%a %Y-%m-%d"), made, sent, written_day))
            print("week        %8d  %8d  %12d" % (int(control(port, "count")), int(control(port, "bytes")),
                                                   written_total))
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
