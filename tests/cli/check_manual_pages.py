#!/usr/bin/env python3
"""The manual pages against what the programs say and do: every option pelivar-rates --help
names is described in pelivar-rates(1) and the other way round, both list the same usage
forms, and pelivar(1) names every row of the tray menu. Written by hand, the three drift apart.

usage: check_manual_pages.py PELIVAR_RATES RATES_PAGE TRAY_PAGE TRAY_MENU_SOURCE
"""

import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[a-z][a-z-]*)")
# An option or an argument's name (DAYS, DATE), in the order written.
USAGE_WORD = re.compile(r"(?<![\w-])(--?[a-z][a-z-]*|[A-Z]{3,}(?!\w))")


def roff_text(line):
    """A roff line as it reads: escapes undone, font requests and changes dropped."""
    line = re.sub(r"^\.(B|I|BR|RB|BI|IB|IR|RI)\s+", "", line)
    line = re.sub(r"\\f[BIRP]", "", line)
    return line.replace("\\-", "-").replace('"', "")


def page_sections(source):
    """The page's sections by name, each as its lines."""
    sections, name = {}, None
    for line in source.splitlines():
        if line.startswith(".SH "):
            name = line[4:].strip().strip('"')
            sections[name] = []
        elif name:
            sections[name].append(line)
    return sections


def described_options(lines):
    """The options a page's OPTIONS section describes: the line after each .TP."""
    options = set()
    for previous, line in zip(lines, lines[1:]):
        if previous.strip() == ".TP":
            options.update(OPTION.findall(roff_text(line)))
    return options


def synopsis_forms(lines):
    """The usage forms of a SYNOPSIS, one per .br-separated group, as their words."""
    forms, words = [], []
    for line in lines + [".br"]:
        if line.strip() == ".br":
            forms.append(words)
            words = []
        else:
            words += USAGE_WORD.findall(roff_text(line))
    return [form for form in forms if form]


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    program, rates_page, tray_page, menu_source = sys.argv[1:]
    failures = []

    help_text = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    usage, _, rest = help_text.partition("\n\n")
    listed = set()
    for line in rest.splitlines():
        # An option row starts two blanks in and names its options before the next two blanks.
        if line.startswith("  -"):
            listed.update(OPTION.findall(re.split(r"\s{2,}", line.strip())[0]))
    usage_forms = []
    for line in usage.splitlines():
        line = re.sub(r"^(usage:)?\s*pelivar-rates", "", line)
        usage_forms.append(USAGE_WORD.findall(line))

    rates = page_sections(open(rates_page, encoding="utf-8").read())
    described = described_options(rates.get("OPTIONS", []))
    for option in sorted(listed - described):
        failures.append("pelivar-rates(1) does not describe %s, which --help lists" % option)
    for option in sorted(described - listed):
        failures.append("pelivar-rates --help does not list %s, which pelivar-rates(1) describes" % option)
    if not listed:
        failures.append("no options found in pelivar-rates --help:\n" + help_text)
    page_forms = [[word for word in form if word != "pelivar-rates"] for form in synopsis_forms(rates.get("SYNOPSIS", []))]
    if page_forms != usage_forms:
        failures.append("pelivar-rates(1)'s synopsis %r differs from --help's usage %r" % (page_forms, usage_forms))

    # The menu's rows as the tray program builds them: {"&Refresh", ...}.
    rows = [text.replace("&", "") for text in re.findall(r'\{(?:Tr\()?"(&[^"]+)"\)?,', open(menu_source, encoding="utf-8").read())]
    tray = page_sections(open(tray_page, encoding="utf-8").read())
    description = " ".join(roff_text(line) for line in tray.get("DESCRIPTION", []) if not line.startswith(".PP"))
    if not rows:
        failures.append("no menu rows found in " + menu_source)
    for row in rows:
        if not re.search(r"(?<!\w)" + re.escape(row) + r"(?!\w)", description):
            failures.append("pelivar(1) does not name the menu row %r" % row)

    for failure in failures:
        print("check_manual_pages: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
