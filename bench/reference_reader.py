#!/usr/bin/env python3
"""The pop-up text built the same way with Python's ElementTree: the reference the
program's reader is measured against. Prints the median time per read in microseconds;
with --text, prints the text instead (to check that both produce the same)."""

import statistics
import sys
import time
import xml.etree.ElementTree as ElementTree


def caption(path, currencies):
    try:
        root = ElementTree.parse(path).getroot()
        if root.tag.rpartition("}")[2] != "DataSet":
            raise ValueError
        rates = list(list(root)[1])[2]
        date = rates.attrib["date"]
        lines = ""
        for entry in rates:
            if not currencies:
                break
            code = entry.attrib["currency"]
            position = currencies.find(code) if code else -1
            if position < 0:
                continue
            multiplier = entry.attrib.get("multiplier") or "   1"
            if multiplier == "0":
                multiplier = "   1"
            lines += multiplier.rjust(3) + " " + code + "= " + (entry.text or "") + "\r\n"
            currencies = currencies[:position] + currencies[position + len(code) + 1:]
    except (OSError, ValueError, IndexError, KeyError, ElementTree.ParseError):
        lines, date = "Nu sunt date disponibile", ""
    return "Exchange rates (RON):\r\n" + lines + "\r\nDate: " + date + "\r\n"


def main():
    args = [a for a in sys.argv[1:] if a != "--text"]
    path, currencies = args[0], (args[1] if len(args) > 1 else "EUR,USD,HUF")
    if "--text" in sys.argv:
        sys.stdout.write(caption(path, currencies).replace("\r\n", "\n"))
        return
    samples = []
    for _ in range(15):
        runs = 200
        start = time.perf_counter()
        for _ in range(runs):
            caption(path, currencies)
        samples.append((time.perf_counter() - start) / runs * 1e6)
    print(f"{statistics.median(samples):.1f}")


if __name__ == "__main__":
    main()
