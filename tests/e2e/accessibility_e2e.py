#!/usr/bin/env python3
"""The tray program as a person without a mouse, or with a screen reader, meets it: under Xvfb
with trayer, on a private session bus with its accessibility bus (at-spi2-core), the program
started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. The accessibility tree is read as Orca reads it,
through AT-SPI (atspi_probe.py, under Debian's Python with python3-pyatspi). Usage:

    accessibility_e2e.py --program build/bin/pelivar --artefacts build/artefacts/e2e --rates-url URL CASE

CASE is one of:
  accessibility  every window's roles, names and descriptions (the History charts' figures, the
                 Invoice rate window's labelled fields and Copy buttons, the pop-up's name and its
                 show event); the trees land in the artefacts as accessibility-trees.txt
  keyboard       the pointer opens the tray menu; from there on only keys: every window opened from
                 the menu, its controls used, and closed with Esc
"""

import argparse
import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tray_e2e import (SETTINGS, WAIT, Desktop, Failure, check, clipboard, finish_output,  # noqa: E402
                      prepare_home, start_session_bus, step, wait_docked, wait_for, yearly_document)

PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_probe.py")
# The Python that has python3-pyatspi: Debian's own.
SYSTEM_PYTHON = "/usr/bin/python3"
APPLICATION = "pelivar"


class Session:
    """Xvfb, trayer, a session bus with the accessibility bus started on it, and the program."""

    def __init__(self, args, home, tray=True):
        self.args = args
        self.home = home
        self.tray = tray

    def __enter__(self):
        self.desktop = Desktop(self.home).__enter__()
        try:
            bus, self.bus_pid = start_session_bus(self.desktop)
            self.env = self.desktop.env()
            self.env["DBUS_SESSION_BUS_ADDRESS"] = bus
            self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            # The accessibility bus, as a desktop session starts it before its programs.
            started = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                      "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                     env=self.env, capture_output=True, text=True, timeout=WAIT)
            check(started.returncode == 0, "the accessibility bus did not start: " + started.stderr)
            if self.tray:
                self.desktop.start_tray()
            self.program = self.desktop.start([self.args.program], self.env)
            self.icon = wait_docked(self.desktop, self.program) if self.tray else None
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        # The bus's helpers (the accessibility bus and its registry) end with the bus.
        if getattr(self, "bus_pid", None):
            subprocess.run(["kill", str(self.bus_pid)])
        self.desktop.__exit__(*exc)
        return False

    def probe(self, *args):
        result = subprocess.run([SYSTEM_PYTHON, PROBE] + list(args), env=self.env, capture_output=True, text=True,
                                timeout=WAIT)
        check(result.returncode == 0, "the accessibility probe failed: " + result.stderr)
        return json.loads(result.stdout.splitlines()[-1])

    def windows(self):
        return self.probe("tree", APPLICATION) or []

    def window(self, name):
        """The program's window of that name as the accessibility tree has it, once it shows."""
        def shown():
            if self.program.poll() is not None:
                raise Failure("the program ended: " + finish_output(self.program))
            for window in self.windows():
                if window["name"] == name and "showing" in window["states"]:
                    return window
            return None
        return wait_for("the window %r in the accessibility tree" % name, shown)

    def gone(self, name):
        wait_for("the window %r to close" % name, lambda: not any(
            w["name"] == name and "showing" in w["states"] for w in self.windows()))

    def open_menu(self):
        """Right-clicks the icon: the last thing the pointer does."""
        window, info = self.icon
        self.desktop.move_pointer(info["left"] + info["width"] // 2, info["top"] + info["height"] // 2)
        # A click right after a window closed may find Qt still giving up the keyboard it had,
        # and the menu then cannot take it: the click comes again a moment later.
        for attempt in range(3):
            self.desktop.click(3)
            try:
                wait_for("the menu", lambda: self.desktop.new_windows(self.program.pid, {window}), timeout=3)
                return
            except Failure:
                if attempt == 2:
                    raise

    def keys(self, *names):
        for name in names:
            self.desktop.key(name)


def flatten(node):
    yield node
    for child in node["children"]:
        yield from flatten(child)


def find(window, role, name=None):
    return [n for n in flatten(window) if n["role"] == role and (name is None or n["name"] == name)]


def one(window, role, name):
    found = find(window, role, name)
    check(len(found) == 1, "no single [%s] %r in %s" % (role, name, render(window)))
    return found[0]


def render(node, depth=0):
    line = "%s[%s] %r" % ("  " * depth, node["role"], node["name"])
    if node["description"]:
        line += " (%s)" % node["description"]
    if node.get("text"):
        line += " text=%r" % node["text"]
    states = [s for s in node["states"] if s in ("focused", "checked")]
    if states:
        line += " {%s}" % ",".join(states)
    return "\n".join([line] + [render(child, depth + 1) for child in node["children"]])


def prepare(home):
    folder = prepare_home(home, settings=SETTINGS.replace("EUR,USD", "EUR,USD,HUF"))
    today = datetime.date.today()
    os.makedirs(os.path.join(folder, "history"))
    for year in range((today - datetime.timedelta(days=365 + 31)).year, today.year + 2):
        with open(os.path.join(folder, "history", "nbrfxrates%d.xml" % year), "w") as f:
            f.write(yearly_document(year, today))
    return folder


def answers_first(window):
    """The converter's first line: "1.000,00 EUR = ... RON"."""
    return next(n["name"] for n in window["children"] if n["name"].endswith(" RON"))


CHART_FIGURES = re.compile(r"^(EUR|USD|100 HUF), 1 month: \d+\.\d+ on \d{4}-\d\d-\d\d, "
                           r"(up \d+\.\d+ \(\d+\.\d\d %\)|down \d+\.\d+ \(\d+\.\d\d %\)|unchanged); "
                           r"low \d+\.\d+, high \d+\.\d+$")


def case_accessibility(args, home):
    prepare(home)
    trees = []
    with Session(args, home) as s:
        title = "pelivar"
        # The pop-up: announced as it shows, by its rates, and never given the focus.
        watcher = subprocess.Popen([SYSTEM_PYTHON, PROBE, "event", "object:state-changed:showing", "20",
                                    "notification"],
                                   env=s.env, stdout=subprocess.PIPE, text=True)
        check(watcher.stdout.readline().strip() == "ready", "the event listener did not start")
        window, info = s.icon
        s.desktop.move_pointer(info["left"] + info["width"] // 2, info["top"] + info["height"] // 2)
        s.desktop.click(1)
        shown = json.loads(watcher.stdout.readline())
        watcher.wait(timeout=WAIT)
        check(shown, "no show event came for the pop-up")
        shown = shown[0]
        step("show event: %r" % shown)
        check(shown["role"] == "notification", "the pop-up is announced as a %s" % shown["role"])
        check(shown["name"].startswith("Exchange rates (RON): 1 EUR= 4.9771, ")
              and shown["name"].endswith(", Date: 2099-12-31"), "the pop-up's name: %r" % shown["name"])
        popup = [w for w in s.windows() if w["role"] == "notification"]
        check(popup and "focused" not in popup[0]["states"], "the pop-up: %r" % popup)
        trees.append("The pop-up, as its show event names it:\n[%s] %r" % (shown["role"], shown["name"]))

        # History: its range buttons, the chosen one checked, each chart named for its currency
        # and range with its figures as the description.
        s.open_menu()
        s.keys("h")
        history = s.window(title + " - History")
        buttons = [n["name"] for n in find(history, "push button")]
        check(buttons[:4] == ["1 month", "3 months", "1 year", "5 years"], "History's buttons: %r" % buttons)
        check("checked" in one(history, "push button", "1 month")["states"], "the chosen range is not checked")
        charts = find(history, "chart")
        check([c["name"] for c in charts] == ["EUR, 1 month", "100 HUF, 1 month", "USD, 1 month"],
              "History's charts: %r" % [c["name"] for c in charts])
        for chart in charts:
            check(CHART_FIGURES.match(chart["description"]), "a chart's description: %r" % chart["description"])
        trees.append(render(history))
        s.keys("Escape")
        s.gone(title + " - History")

        # Invoice rate: the fields named by their labels, each Copy button by what it copies,
        # the converter's answer a text of its own.
        s.open_menu()
        s.keys("i")
        invoice = s.window(title + " - Invoice rate")
        one(invoice, "spin button", "Invoice date")
        one(invoice, "text", "Amount")
        # Qt names a combo box on Linux by its item; what it chooses is its description.
        check(sorted(c["description"] for c in find(invoice, "combo box")) == ["Currency", "Rule"],
              "the rule's and the converter's choices: %r" % [c["description"] for c in find(invoice, "combo box")])
        one(invoice, "text", "VAT rate")
        one(invoice, "push button", "Copy as text")
        copies = [n["name"] for n in find(invoice, "push button") if re.match(r"^Copy [A-Z0-9 ]+ \d", n["name"])]
        check(len(copies) == 3 and all(re.match(r"^Copy (EUR|USD|100 HUF) \d+,\d{4}$", c) for c in copies),
              "the Copy buttons: %r" % copies)
        # Read top to bottom as it is laid out: the rates before the converter below them.
        order = [n["name"] for n in invoice["children"]]
        check(order.index(copies[-1]) < order.index("Amount") < order.index(answers_first(invoice)),
              "the window is not read in its reading order: %r" % order)
        answers = [n["name"] for n in find(invoice, "label") if " RON" in n["name"]]
        check(any(re.match(r"^1\.000,00 EUR = [\d.]+,\d\d RON$", a) for a in answers), "the converter: %r" % answers)
        trees.append(render(invoice))
        s.keys("Escape")
        s.gone(title + " - Invoice rate")

        # Options and About: their fields named, their buttons.
        s.open_menu()
        s.keys("o")
        options = s.window("Options")
        one(options, "text", "Currencies")
        one(options, "spin button", "Refresh schedule (daily)")
        one(options, "push button", "OK")
        one(options, "push button", "Cancel")
        trees.append(render(options))
        s.keys("Escape")
        s.gone("Options")
        s.open_menu()
        s.keys("a")
        about = s.window("About")
        one(about, "push button", "OK")
        check(find(about, "label", "Pelivar"), "About's name line")
        trees.append(render(about))
        s.keys("Escape")
        s.gone("About")

    # The window that stands in for a missing tray.
    home2 = tempfile.mkdtemp(prefix="pelivar-e2e-")
    try:
        prepare_home(home2)
        with Session(args, home2, tray=False) as s:
            window = s.window("Pelivar")
            labels = [n["name"].strip() for n in find(window, "label")]
            check("Exchange rates (RON):" in labels and "1 EUR= 4.9771" in labels, "the window's rates: %r" % labels)
            buttons = [n["name"] for n in find(window, "push button")]
            check(buttons == ["Refresh", "History", "Invoice rate...", "Options", "About", "Exit"],
                  "the window's buttons: %r" % buttons)
            order = [n["name"].strip() for n in window["children"]]
            check(order.index("1 EUR= 4.9771") < order.index("Refresh"), "the rates are not read first: %r" % order)
            trees.append(render(window))
    finally:
        shutil.rmtree(home2, ignore_errors=True)

    os.makedirs(args.artefacts, exist_ok=True)
    with open(os.path.join(args.artefacts, "accessibility-trees.txt"), "w") as f:
        f.write("\n\n".join(trees) + "\n")
    print("\n\n".join(trees))


def case_keyboard(args, home):
    prepare(home)
    with Session(args, home) as s:
        title = "pelivar"
        shots = args.artefacts
        os.makedirs(shots, exist_ok=True)

        def focused(window):
            found = [n for n in flatten(s.window(window)) if "focused" in n["states"]]
            return found[-1]["name"] if found else None

        # History: the focus starts on the chosen range; Tab moves on, Space presses, 5 and the
        # arrows choose a range, PageDown scrolls, Esc closes.
        history = title + " - History"
        s.open_menu()
        s.keys("h")
        s.window(history)
        wait_for("the focus on 1 month", lambda: focused(history) == "1 month")
        s.keys("Tab", "Tab")
        wait_for("the focus on 1 year", lambda: focused(history) == "1 year")
        s.keys("space")
        wait_for("1 year chosen", lambda: "checked" in one(s.window(history), "push button", "1 year")["states"])
        s.keys("5")
        wait_for("5 years chosen", lambda: "checked" in one(s.window(history), "push button", "5 years")["states"])
        s.keys("Left")
        wait_for("1 year again", lambda: "checked" in one(s.window(history), "push button", "1 year")["states"])
        s.keys("Tab", "Tab")
        wait_for("the focus on the first chart", lambda: focused(history) == "EUR, 1 year")
        s.keys("Next")
        s.desktop.screenshot(os.path.join(shots, "keyboard-history.png"))
        s.keys("Escape")
        s.gone(history)

        # Invoice rate: Tab to the first Copy button, Space copies its rate; Esc closes.
        invoice = title + " - Invoice rate"
        s.open_menu()
        s.keys("i")
        s.window(invoice)
        wait_for("the focus in the date field", lambda: focused(invoice) == "Invoice date")
        for _ in range(8):
            if (focused(invoice) or "").startswith("Copy EUR"):
                break
            s.keys("Tab")
        check((focused(invoice) or "").startswith("Copy EUR"), "Tab never reached Copy EUR: %r" % focused(invoice))
        s.keys("space")
        wait_for("the rate on the clipboard", lambda: re.match(r"^\d+,\d{4}$", clipboard(s.desktop).strip()))
        s.desktop.screenshot(os.path.join(shots, "keyboard-invoice-rate.png"))
        s.keys("Escape")
        s.gone(invoice)

        # Options: Esc is its Cancel; About: Space on its OK button.
        s.open_menu()
        s.keys("o")
        wait_for("the focus in Currencies", lambda: focused("Options") == "Currencies")
        s.keys("Escape")
        s.gone("Options")
        s.open_menu()
        s.keys("a")
        wait_for("the focus on OK", lambda: focused("About") == "OK")
        s.keys("space")
        s.gone("About")
        if s.program.poll() is not None:
            raise Failure("the program ended: " + finish_output(s.program))


CASES = {"accessibility": case_accessibility, "keyboard": case_keyboard}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("--rates-url", required=True, help="the address built into the program")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    for tool in ("Xvfb", "trayer", "xdotool", "dbus-daemon", "dbus-send", "xclip", SYSTEM_PYTHON):
        if shutil.which(tool) is None:
            print("missing tool: %s (scripts/setup.sh --tests installs it)" % tool, file=sys.stderr)
            return 1
    if subprocess.run([SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True).returncode != 0:
        print("missing python3-pyatspi (scripts/setup.sh --tests installs it)", file=sys.stderr)
        return 1
    home = tempfile.mkdtemp(prefix="pelivar-e2e-")
    try:
        CASES[args.case](args, home)
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        log = os.path.join(home, "program.log")
        if os.path.exists(log):
            with open(log) as f:
                print("--- the program's output ---\n" + f.read(), file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("passed: %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
