#!/usr/bin/env python3
"""`pelivar-rates --offline --history DAYS` written with Python's ElementTree: the reference the
companion's history is measured against, and the tool that makes the documents to measure on.

  reference_history.py make HOME YEARS      write YEARS yearly documents of the bank's form (every
                                            weekday fixed, 38 currencies) ending with this year, and
                                            the settings, into HOME's Pelivar folder
  reference_history.py table HOME DAYS      print the table pelivar-rates prints
  reference_history.py measure HOME DAYS PROGRAM [RUNS]
                                            run both as whole processes RUNS times (default 31),
                                            check that they print the same, print the medians
"""

import datetime
import os
import re
import statistics
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

CODES = ["AED", "AUD", "BGN", "BRL", "CAD", "CHF", "CNY", "CZK", "DKK", "EGP", "EUR", "GBP", "HKD",
         "HUF", "IDR", "ILS", "INR", "ISK", "JPY", "KRW", "MDL", "MXN", "MYR", "NOK", "NZD", "PHP",
         "PLN", "RSD", "RUB", "SEK", "SGD", "THB", "TRY", "UAH", "USD", "XAU", "XDR", "ZAR"]
HUNDREDS = {"HUF", "IDR", "ISK", "JPY", "KRW"}
CURRENCIES = "EUR,USD,HUF,GBP,XAU"
DATE = re.compile(r"[0-9]{4}-[0-9]{2}-[0-9]{2}")
NUMBER = re.compile(r"[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)")


def local(tag):
    return tag.rpartition("}")[2]


def make(home, years):
    folder = os.path.join(home, "Pelivar")
    os.makedirs(os.path.join(folder, "history"), exist_ok=True)
    with open(os.path.join(folder, "exval.ini"), "w") as ini:
        ini.write("[options]\ncurrency=%s\nrefreshtime=13:00:00\n" % CURRENCIES)
    today = datetime.date.today()
    for year in range(today.year - years + 1, today.year + 1):
        cubes = []
        day = min(datetime.date(year, 12, 31), today)
        while day.year == year:
            if day.weekday() < 5:
                n = day.toordinal()
                rates = "".join(
                    '<Rate currency="%s"%s>%.4f</Rate>' % (
                        code, ' multiplier="100"' if code in HUNDREDS else "",
                        (i + 1) * (1 + 0.05 * ((n * 7 + i * 13) % 17) / 17))
                    for i, code in enumerate(CODES))
                cubes.append('<Cube date="%s">%s</Cube>' % (day.isoformat(), rates))
            day -= datetime.timedelta(days=1)
        document = ('<?xml version="1.0" encoding="utf-8"?><DataSet xmlns="http://www.bnr.ro/xsd">'
                    "<Header><Publisher>National Bank of Romania</Publisher><PublishingDate>%s"
                    "</PublishingDate><MessageType>DR</MessageType></Header><Body><Subject>Reference "
                    "rates</Subject><OrigCurrency>RON</OrigCurrency>%s</Body></DataSet>"
                    % (day.isoformat(), "".join(cubes)))
        with open(os.path.join(folder, "history", "nbrfxrates%d.xml" % year), "w") as out:
            out.write(document)


def fixings(path):
    """(day, cube) for each dated fixing of a stored document; nothing when it is no document."""
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError):
        return
    children = list(root)
    if local(root.tag) != "DataSet" or len(children) < 2:
        return
    for cube in children[1]:
        text = cube.attrib.get("date", "")
        if DATE.fullmatch(text):
            try:
                yield datetime.date.fromisoformat(text), cube
            except ValueError:
                pass


def multiplier(text):
    return int(text) if text and text.isdigit() and len(text) <= 9 and int(text) != 0 else 1


def table(home, days):
    folder = os.path.join(home, "Pelivar")
    currencies = CURRENCIES
    with open(os.path.join(folder, "exval.ini")) as ini:
        for line in ini:
            if line.lower().startswith("currency="):
                currencies = line.split("=", 1)[1].strip()
    last = datetime.date.today()
    first = last - datetime.timedelta(days=days - 1)
    chosen = {}

    def add(path, after):
        newest = after
        for day, cube in fixings(path):
            newest = max(newest, day)
            if first <= day <= last and day > after and day not in chosen:
                rates = {}
                for entry in cube:
                    code = entry.attrib.get("currency")
                    if not code or code not in currencies or code in rates:
                        continue
                    if entry.text is None or len(entry) or not NUMBER.fullmatch(entry.text):
                        continue
                    rates[code] = (entry.text, multiplier(entry.attrib.get("multiplier")))
                chosen[day] = rates
        return newest

    newest = datetime.date.min
    for year in range(last.year, first.year - 1, -1):
        newest = max(newest, add(os.path.join(folder, "history", "nbrfxrates%d.xml" % year),
                                 datetime.date.min))
    add(os.path.join(folder, "exrate.xml"), newest)
    if not chosen:
        sys.stderr.write("no rates stored for the last %d days\n" % days)
        return 1
    columns = {}
    for day in sorted(chosen, reverse=True):
        for code, (_, times) in chosen[day].items():
            columns.setdefault(code, times)
    lines = ["\t".join(["date"] + [code if m == 1 else "%d %s" % (m, code) for code, m in columns.items()])]
    for day in sorted(chosen, reverse=True):
        lines.append("\t".join([day.isoformat()] + [chosen[day].get(code, ("", 1))[0] for code in columns]))
    sys.stdout.write("\n".join(lines) + "\n")
    return 0


def measure(home, days, program, runs):
    env = dict(os.environ, XDG_CONFIG_HOME=home, LC_ALL="C")
    commands = {
        "pelivar-rates": [program, "--offline", "--history", str(days)],
        "python": [sys.executable, os.path.abspath(__file__), "table", home, str(days)],
    }
    outputs = {name: subprocess.run(command, env=env, capture_output=True, check=True).stdout
               for name, command in commands.items()}
    if outputs["pelivar-rates"] != outputs["python"]:
        sys.exit("the two tables differ")
    rows = outputs["python"].count(b"\n") - 1
    times = {name: [] for name in commands}
    for _ in range(runs):
        for name, command in commands.items():  # side by side, so both see the same load
            start = time.perf_counter()
            subprocess.run(command, env=env, stdout=subprocess.DEVNULL, check=True)
            times[name].append((time.perf_counter() - start) * 1000)
    print("same table from both: %d rows, %d bytes" % (rows, len(outputs["python"])))
    for name in commands:
        print("median whole process, %s: %.1f ms (min %.1f)"
              % (name, statistics.median(times[name]), min(times[name])))


def main():
    command, home = sys.argv[1], sys.argv[2]
    if command == "make":
        make(home, int(sys.argv[3]))
    elif command == "table":
        sys.exit(table(home, int(sys.argv[3])))
    elif command == "measure":
        measure(home, int(sys.argv[3]), sys.argv[4], int(sys.argv[5]) if len(sys.argv) > 5 else 31)


if __name__ == "__main__":
    main()
