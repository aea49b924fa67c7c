#!/usr/bin/env python3
"""The manual pages against what the programs say and do: every option pelivar-rates --help
names is described in pelivar-rates(1) and the other way round, both list the same usage
forms, and pelivar(1) names every row of the tray menu. Written by hand, the three drift apart.
The Romanian page of pelivar-rates describes the same options and usage forms as --help under
a Romanian locale (the option names; its texts and argument names are its own), and the
Romanian pelivar(1) names every menu row as the Romanian catalogue writes it, once there is one.

usage: check_manual_pages.py PELIVAR_RATES RATES_PAGE TRAY_PAGE TRAY_MENU_SOURCE
                             ROMANIAN_RATES_PAGE ROMANIAN_TRAY_PAGE ROMANIAN_CATALOGUE
"""

import os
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


def program_help(program, locale):
    """--help's option names and usage forms, with the messages in the given locale."""
    environment = {name: value for name, value in os.environ.items() if not name.startswith("LC_") and name not in ("LANG", "LANGUAGE")}
    environment["LC_ALL"] = locale
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True, text=True, env=environment).stdout
    usage, _, rest = help_text.partition("\n\n")
    listed = set()
    for line in rest.splitlines():
        # An option row starts two blanks in and names its options before the next two blanks.
        if line.startswith("  -"):
            listed.update(OPTION.findall(re.split(r"\s{2,}", line.strip())[0]))
    usage_forms = []
    for line in usage.splitlines():
        # "usage:" on the first line, in the help's language.
        line = re.sub(r"^(\w+:)?\s*pelivar-rates", "", line)
        usage_forms.append(USAGE_WORD.findall(line))
    return help_text, listed, usage_forms


def without_argument_names(forms):
    """Usage forms with each argument's name (DAYS, ZILE) as one placeholder."""
    return [["ARGUMENT" if word.isupper() else word for word in form] for form in forms]


def check_rates_page(name, page, sections, help_text, listed, usage_forms, same_argument_names):
    """The failures of a pelivar-rates page against --help; sections names its OPTIONS and SYNOPSIS."""
    options_section, synopsis_section = sections
    failures = []
    rates = page_sections(open(page, encoding="utf-8").read())
    described = described_options(rates.get(options_section, []))
    for option in sorted(listed - described):
        failures.append("%s does not describe %s, which --help lists" % (name, option))
    for option in sorted(described - listed):
        failures.append("pelivar-rates --help does not list %s, which %s describes" % (option, name))
    if not listed:
        failures.append("no options found in pelivar-rates --help:\n" + help_text)
    page_forms = [[word for word in form if word != "pelivar-rates"] for form in synopsis_forms(rates.get(synopsis_section, []))]
    if not same_argument_names:
        page_forms, usage_forms = without_argument_names(page_forms), without_argument_names(usage_forms)
    if not page_forms or page_forms != usage_forms:
        failures.append("%s's synopsis %r differs from --help's usage %r" % (name, page_forms, usage_forms))
    return failures


def catalogue_texts(path):
    """A .po file's translations by their English text (single-line entries, enough for the rows)."""
    entries, english = {}, None
    for line in open(path, encoding="utf-8"):
        match = re.match(r'(msgid|msgstr) "(.*)"$', line.strip())
        if match and match.group(1) == "msgid":
            english = match.group(2)
        elif match and english:
            entries[english] = match.group(2)
    return entries


def missing_rows(name, page, sections_name, rows):
    """The failures of a tray page that does not name each of rows in its description."""
    tray = page_sections(open(page, encoding="utf-8").read())
    description = " ".join(roff_text(line) for line in tray.get(sections_name, []) if not line.startswith(".PP"))
    return ["%s does not name the menu row %r" % (name, row) for row in rows
            if not re.search(r"(?<!\w)" + re.escape(row) + r"(?!\w)", description)]


def main():
    if len(sys.argv) != 8:
        sys.exit(__doc__)
    program, rates_page, tray_page, menu_source, romanian_rates_page, romanian_tray_page, catalogue = sys.argv[1:]

    failures = check_rates_page("pelivar-rates(1)", rates_page, ("OPTIONS", "SYNOPSIS"), *program_help(program, "C.UTF-8"), True)
    failures += check_rates_page("the Romanian pelivar-rates(1)", romanian_rates_page, ("OPȚIUNI", "SINOPSIS"),
                                 *program_help(program, "ro_RO.UTF-8"), False)

    # The menu's rows as the tray program builds them: {"&Refresh", ...}.
    rows = [text.replace("&", "") for text in re.findall(r'\{(?:Tr\()?"(&[^"]+)"\)?,', open(menu_source, encoding="utf-8").read())]
    tray = page_sections(open(tray_page, encoding="utf-8").read())
    description = " ".join(roff_text(line) for line in tray.get("DESCRIPTION", []) if not line.startswith(".PP"))
    if not rows:
        failures.append("no menu rows found in " + menu_source)
    for row in rows:
        if not re.search(r"(?<!\w)" + re.escape(row) + r"(?!\w)", description):
            failures.append("pelivar(1) does not name the menu row %r" % row)
    if os.path.exists(catalogue):
        texts = catalogue_texts(catalogue)
        romanian_rows = []
        for row in re.findall(r'"(&[^"]+)"', open(menu_source, encoding="utf-8").read()):
            if texts.get(row):
                romanian_rows.append(texts[row].replace("&", ""))
            else:
                failures.append("%s has no Romanian for the menu row %r" % (catalogue, row))
        failures += missing_rows("the Romanian pelivar(1)", romanian_tray_page, "DESCRIERE", romanian_rows)

    for failure in failures:
        print("check_manual_pages: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
