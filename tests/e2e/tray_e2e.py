#!/usr/bin/env python3
"""The tray program end to end: a virtual X server (Xvfb), an XEmbed tray host (trayer) and
mouse and keyboard input through xdotool, the way a user meets the program.

Every wait polls with a time-out; the time-outs are generous because the test build runs
with the sanitizers on a busy machine. Usage:

    tray_e2e.py --program build/bin/pelivar --artefacts build/artefacts/e2e --rates-url URL CASE

CASE is one of: clicks, clicks-top, clicks-200-percent, dialogs, fetch, history, error-report, exit-error,
history-many, late-tray, menu-fetch, no-display, no-tray, refresh-error, second-start, stalled-bank,
url-refused, handshake-reset.
"""

import argparse
import datetime
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

# The tray at the right end of a panel at the bottom (or top) edge of the screen.
TRAYER = ["trayer", "--align", "right", "--height", "32", "--SetDockType", "true", "--transparent", "false"]
SCREEN = "1024x768x24"
SCREEN_SIZE = (1024, 768)
MAROON = (128, 0, 0)
WAIT = 30.0

# A stored document dated far ahead: the refresh check finds it current and never fetches.
RATES_DOCUMENT = """<?xml version="1.0" encoding="utf-8"?>
<DataSet xmlns="http://www.bnr.ro/xsd">
  <Header><Publisher>National Bank of Romania</Publisher><PublishingDate>2099-12-31</PublishingDate><MessageType>DR</MessageType></Header>
  <Body>
    <Subject>Reference rates</Subject>
    <OrigCurrency>RON</OrigCurrency>
    <Cube date="2099-12-31">
      <Rate currency="EUR">4.9771</Rate>
      <Rate currency="HUF" multiplier="100">1.2711</Rate>
      <Rate currency="USD">4.6011</Rate>
    </Cube>
  </Body>
</DataSet>
"""
SETTINGS = "[options]\ncurrency=EUR,USD\nrefreshtime=23:59:59\n"
# The Romanian catalogue the programs carry.
CATALOGUE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "po", "ro.po")
LOOPBACK_SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "loopback_server.py")


class Failure(Exception):
    pass


class Translations(dict):
    """The program's texts (not Qt's) and their translation, read from a .po catalogue."""

    def __init__(self, path):
        sys.path.insert(0, os.path.join(os.path.dirname(path), "..", "scripts"))
        import catalogue
        super().__init__((e["msgid"], e["msgstr"]) for e in catalogue.read_po(path) if e["msgctxt"] is None)


def check(condition, message):
    if not condition:
        raise Failure(message)


STARTED = time.monotonic()


def step(text):
    print("%6.2f s  %s" % (time.monotonic() - STARTED, text), flush=True)


def wait_for(what, probe, timeout=WAIT, interval=0.02):
    """Polls probe() until it returns a true value and returns that value."""
    start = time.monotonic()
    deadline = start + timeout
    while True:
        value = probe()
        if value:
            step("%s (%.2f s)" % (what, time.monotonic() - start))
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Desktop:
    """A virtual X server with an optional tray host; everything it starts, it ends."""

    def __init__(self, home, screen=SCREEN, lang="C.UTF-8"):
        self.home = home
        self.screen = screen
        self.lang = lang
        self.processes = []
        self.xvfb = None
        self.display = None
        self.trayer = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        # -displayfd lets the server pick a free display number and tell it.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
             "-screen", "0", self.screen],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(self.xvfb)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + WAIT
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        check(number.strip().isdigit(), "Xvfb did not report a display number")
        self.display = ":" + number.decode().strip()
        wait_for("the X server", lambda: self.x("xdpyinfo").returncode == 0)
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        return False

    def env(self):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "LANG": self.lang,
            "DISPLAY": self.display,
        }
        # No session bus: Qt then uses the XEmbed tray, which trayer hosts.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        return env

    def x(self, *args):
        return subprocess.run(list(args), env=self.env(), capture_output=True, text=True, timeout=WAIT)

    def start_tray(self, edge="bottom"):
        self.trayer = subprocess.Popen(TRAYER + ["--edge", edge], env=self.env(), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        self.processes.append(self.trayer)
        wait_for("the tray host's window", lambda: self.windows_of(self.trayer.pid))

    def start(self, args, env):
        # Output goes to a file: a full pipe would stall the program.
        log = open(os.path.join(self.home, "program.log"), "w")
        process = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        process.log = os.path.join(self.home, "program.log")
        self.processes.append(process)
        return process

    def has_window_named(self, name):
        tree = self.x("xwininfo", "-root", "-tree").stdout
        return re.search(r'"[^"\n]*\b%s\b[^"\n]*"' % re.escape(name), tree) is not None

    # --- windows -------------------------------------------------------------------------

    def windows_of(self, pid, visible=False):
        args = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--pid", str(pid)]
        result = self.x(*args)
        return [int(w) for w in result.stdout.split()]

    def info(self, window):
        """Absolute geometry, map state, override-redirect flag and parent of a window, or None."""
        result = self.x("xwininfo", "-children", "-id", str(window))
        if result.returncode != 0:
            return None
        children = result.stdout
        result = self.x("xwininfo", "-id", str(window))
        if result.returncode != 0:
            return None
        text = result.stdout

        def field(name):
            match = re.search(r"^\s*" + re.escape(name) + r":\s*(\S+)", text, re.M)
            return match.group(1) if match else None

        parent = re.search(r"Parent window id: (0x[0-9a-f]+)", children)
        root = re.search(r"Root window id: (0x[0-9a-f]+)", children)
        return {
            "left": int(field("Absolute upper-left X")),
            "top": int(field("Absolute upper-left Y")),
            "width": int(field("Width")),
            "height": int(field("Height")),
            "viewable": field("Map State") == "IsViewable",
            "override": field("Override Redirect State") == "yes",
            "toplevel": parent is not None and root is not None and parent.group(1) == root.group(1),
        }

    def docked_icon(self, pid):
        """The program's window embedded in the tray (not a top-level window), when shown."""
        for window in self.windows_of(pid, visible=True):
            info = self.info(window)
            if info and info["viewable"] and not info["toplevel"]:
                return window, info
        return None

    def new_windows(self, pid, known):
        """Viewable top-level windows of the program other than those in known."""
        found = []
        for window in self.windows_of(pid, visible=True):
            if window in known:
                continue
            info = self.info(window)
            if info and info["viewable"] and info["toplevel"]:
                found.append((window, info))
        return found

    # --- input ---------------------------------------------------------------------------

    def pointer(self):
        match = re.search(r"x:(-?\d+) y:(-?\d+)", self.x("xdotool", "getmouselocation").stdout)
        return (int(match.group(1)), int(match.group(2))) if match else None

    def move_pointer(self, x, y):
        # No --sync: it stalls when the pointer is already there. Poll instead.
        self.x("xdotool", "mousemove", str(x), str(y))
        wait_for("the pointer at %d,%d" % (x, y), lambda: self.pointer() == (x, y))

    def click(self, button):
        self.x("xdotool", "click", str(button))

    def key(self, name):
        self.x("xdotool", "key", name)

    def click_at(self, window_info, x, y, button=1):
        """Clicks a point of a window's client area. Dialogs are worked with the mouse: with
        no window manager, handing them the keyboard from outside (XSetInputFocus) leaves Qt's
        idea of the active window behind the server's."""
        self.move_pointer(window_info["left"] + x, window_info["top"] + y)
        self.click(button)

    def screenshot(self, path):
        result = self.x("import", "-window", "root", path)
        check(result.returncode == 0, "screenshot failed: " + result.stderr)


def colours_in(desktop, path, info):
    """Pixel counts per colour of a window's on-screen part of a screenshot."""
    left, top = max(info["left"], 0), max(info["top"], 0)
    right = min(info["left"] + info["width"], SCREEN_SIZE[0])
    bottom = min(info["top"] + info["height"], SCREEN_SIZE[1])
    crop = "%dx%d+%d+%d" % (right - left, bottom - top, left, top)
    # The histogram, not every pixel as text: the pixel list of a large window takes seconds.
    result = desktop.x("convert", path, "-crop", crop, "+repage", "-depth", "8", "-format", "%c", "histogram:info:-")
    check(result.returncode == 0, "cannot read the screenshot: " + result.stderr)
    counts = {}
    for match in re.finditer(r"^\s*(\d+): \(\s*(\d+),\s*(\d+),\s*(\d+)", result.stdout, re.M):
        colour = tuple(int(v) for v in match.groups()[1:])
        counts[colour] = counts.get(colour, 0) + int(match.group(1))
    return counts


def frame_columns(desktop, path, colour, width):
    """How many pixels of a colour each column of an image's left part holds (columns with none left out)."""
    result = desktop.x("convert", path, "-crop", "%dx100000+0+0" % width, "+repage", "-depth", "8", "txt:-")
    check(result.returncode == 0, "cannot read the screenshot: " + result.stderr)
    counts = {}
    for match in re.finditer(r"^(\d+),\d+: \(\s*(\d+),\s*(\d+),\s*(\d+)", result.stdout, re.M):
        if tuple(int(v) for v in match.groups()[1:]) == colour:
            counts[int(match.group(1))] = counts.get(int(match.group(1)), 0) + 1
    return counts


# --- the program -------------------------------------------------------------------------

def prepare_home(home, document=RATES_DOCUMENT, settings=SETTINGS):
    folder = os.path.join(home, "config", "Pelivar")
    os.makedirs(folder)
    os.makedirs(os.path.join(home, "runtime"), mode=0o700)
    with open(os.path.join(folder, "exrate.xml"), "w") as f:
        f.write(document)
    with open(os.path.join(folder, "exval.ini"), "w") as f:
        f.write(settings)
    return folder


def stored_date(folder):
    with open(os.path.join(folder, "exrate.xml")) as f:
        match = re.search(r'<Cube date="([^"]*)"', f.read())
    return match.group(1) if match else None


class RatesServer:
    """The loopback server playing the bank, on the port of the address built into the program."""

    def __init__(self, rates_url):
        self.port = urllib.parse.urlsplit(rates_url).port

    def __enter__(self):
        # The port is fixed in the test build; another run on this machine may hold it a while.
        def started():
            self.process = subprocess.Popen([sys.executable, LOOPBACK_SERVER, "--port", str(self.port)],
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            line = self.process.stdout.readline().strip()
            if line == str(self.port):
                return True
            self.process.wait(timeout=WAIT)
            self.failure = "exit code %s: %s" % (self.process.returncode, self.process.stderr.read().strip())
            check(self.process.returncode == 4, "the loopback server did not start: " + self.failure)
            return False

        self.failure = ""
        try:
            wait_for("the loopback server on port %d" % self.port, started, timeout=120, interval=0.5)
        except Failure as failure:
            raise Failure("%s (%s)" % (failure, self.failure))
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=WAIT)
        return False

    def answer_with(self, query):
        """Chooses the answer to the next fetches, e.g. "name=silent&seconds=60"."""
        url = "http://127.0.0.1:%d/control/mode?%s" % (self.port, query)
        with urllib.request.build_opener(urllib.request.ProxyHandler({})).open(url, timeout=WAIT) as answer:
            answer.read()

    def serve_body(self, body, status=200, after=0):
        """Serves these bytes to the next fetches, after seconds late."""
        url = "http://127.0.0.1:%d/control/body?status=%d&after=%s" % (self.port, status, after)
        request = urllib.request.Request(url, data=body.encode(), method="POST")
        with urllib.request.build_opener(urllib.request.ProxyHandler({})).open(request, timeout=WAIT) as answer:
            answer.read()

    def requests(self):
        url = "http://127.0.0.1:%d/control/count" % self.port
        with urllib.request.build_opener(urllib.request.ProxyHandler({})).open(url, timeout=WAIT) as answer:
            return int(answer.read().decode().strip())


def read_settings(folder):
    values = {}
    with open(os.path.join(folder, "exval.ini")) as f:
        for line in f:
            key, sep, value = line.strip().partition("=")
            if sep:
                values[key.strip().lower()] = value.strip()
    return values


def wait_docked(desktop, program):
    def docked():
        if program.poll() is not None:
            raise Failure("the program ended: " + finish_output(program))
        return desktop.docked_icon(program.pid)
    return wait_for("the icon in the tray", docked)


def finish_output(program):
    try:
        program.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        return "(still running)"
    with open(program.log) as f:
        return "exit code %s, output: %s" % (program.returncode, f.read().strip())


def check_maroon(desktop, shot, info):
    """The pop-up's own colour is the one most seen on its part of the screenshot."""
    counts = colours_in(desktop, shot, info)
    ranked = sorted(counts, key=counts.get, reverse=True)
    check(ranked and ranked[0] == MAROON, "the pop-up is not maroon on screen: top colours %r" % ranked[:5])
    return counts, ranked


def watch_slide(desktop, popup, info):
    """Follows the pop-up through its hold and slide until it is gone; the tops it had."""
    tops = [info["top"]]

    def gone():
        current = desktop.info(popup)
        if current is None or not current["viewable"]:
            return True
        tops.append(current["top"])
        return False

    wait_for("the pop-up to slide away", gone, timeout=60, interval=0.005)
    check(len(set(tops)) > 1, "the pop-up vanished without sliding (tops seen: %r)" % sorted(set(tops)))
    return tops


def left_click_shows_popup(desktop, program, icon, artefacts, scale=1):
    window, icon_info = icon
    x = icon_info["left"] + icon_info["width"] // 2
    y = icon_info["top"] + icon_info["height"] // 2
    desktop.move_pointer(x, y)
    desktop.click(1)
    popup, info = wait_for("the pop-up", lambda: desktop.new_windows(program.pid, {window}))[0]
    shown = time.monotonic()

    # Wholly on the screen, near the click: over it sideways, 10 pixels above it (below it when
    # the tray is at the top).
    right, bottom = info["left"] + info["width"], info["top"] + info["height"]
    check(info["left"] >= 0 and info["top"] >= 0 and right <= SCREEN_SIZE[0] and bottom <= SCREEN_SIZE[1],
          "the pop-up is not wholly on the screen: %r" % info)
    check(info["left"] <= x <= right, "the pop-up %r is not over the click's x %d" % (info, x))
    above = bottom <= y
    gap = y - bottom if above else info["top"] - y
    check(abs(gap - 10 * scale) <= scale, "the pop-up %r is %d pixels from the click's y %d, not %d"
          % (info, gap, y, 10 * scale))
    # The rates text above the 25-pixel link line.
    check(info["height"] > 25 and info["width"] > 0, "pop-up has no room for text: %r" % info)
    # Outside the window manager's reach (no task-bar entry, no frame, placed as asked) and
    # never given the keyboard.
    check(info["override"], "the pop-up is a managed window: %r" % info)
    check(desktop.x("xdotool", "getwindowfocus").stdout.strip() != str(popup), "the pop-up took the focus")

    os.makedirs(artefacts, exist_ok=True)
    shot = os.path.join(artefacts, "popup.png")
    desktop.screenshot(shot)
    counts, ranked = check_maroon(desktop, shot, info)
    check((255, 255, 255) in counts, "no white text on the pop-up")
    # Rendered glyphs are anti-aliased; with no usable font every glyph is a box in two colours.
    check(len(counts) > 8, "only %d colours on the pop-up: no glyphs were drawn (%r)" % (len(counts), ranked))

    # Resting on the link line (the lowest 25 pixels) shows the address as a tooltip.
    desktop.move_pointer(x, info["top"] + info["height"] - 12)
    wait_for("the link's tooltip", lambda: [
        w for w, i in desktop.new_windows(program.pid, {window, popup}) if i["override"]])

    # The pointer resting on it holds it past the five seconds; they start again when it leaves.
    time.sleep(max(0.0, shown + 6 - time.monotonic()))
    held = desktop.info(popup) or {}
    check(held.get("viewable") and held["top"] == info["top"], "the pop-up moved under the pointer: %r" % held)
    desktop.move_pointer(x, y)

    # The hold, then a slide toward the click's height (down from above it, up from below it),
    # then it is gone.
    tops = watch_slide(desktop, popup, info)
    if above:
        check(tops == sorted(tops), "the pop-up moved up while sliding down: %r" % tops)
        check(max(tops) <= y, "the pop-up slid below the click's height %d: %r" % (y, max(tops)))
    else:
        check(tops == sorted(tops, reverse=True), "the pop-up moved down while sliding up: %r" % tops)
        check(min(tops) + info["height"] >= y, "the pop-up slid above the click's height %d: %r" % (y, min(tops)))
    return above


def right_click_during_slide(desktop, program, icon, artefacts=None):
    """Sliding to the icon, the pop-up comes to lie over it: a right click there opens the menu
    as on the bare icon, and the pop-up goes."""
    window, icon_info = icon
    x = icon_info["left"] + icon_info["width"] // 2
    y = icon_info["top"] + icon_info["height"] // 2
    desktop.move_pointer(x, y)
    desktop.click(1)
    popup, _ = wait_for("the pop-up", lambda: desktop.new_windows(program.pid, {window}))[0]

    def over_click():
        current = desktop.info(popup)
        return current and current["viewable"] and current["top"] < y < current["top"] + current["height"]

    wait_for("the pop-up to slide over the icon", over_click, timeout=30, interval=0.005)
    desktop.click(3)
    menu, _ = wait_for("the menu after a right click over the sliding pop-up",
                       lambda: desktop.new_windows(program.pid, {window, popup}))[0]
    check(not (desktop.info(popup) or {}).get("viewable"), "the pop-up stayed up with the menu opened")
    if artefacts:
        desktop.screenshot(os.path.join(artefacts, "menu-during-slide.png"))
    desktop.key("Escape")
    wait_for("the menu to close", lambda: not (desktop.info(menu) or {}).get("viewable"))
    # A right click within a moment of this menu's Escape is lost on Xvfb and trayer, as one
    # after a row chosen by the keyboard is; a person's next click comes later.
    time.sleep(0.5)


def open_menu(desktop, program, icon, known=()):
    """Opens the tray menu with a right click on the icon; known are windows already open."""
    window, icon_info = icon
    desktop.move_pointer(icon_info["left"] + icon_info["width"] // 2, icon_info["top"] + icon_info["height"] // 2)
    desktop.click(3)
    menu, info = wait_for("the menu", lambda: desktop.new_windows(program.pid, {window} | set(known)))[0]
    check(info["override"], "the menu is not a pop-up window: %r" % info)
    return menu


def open_menu_item(desktop, program, icon, key, known=()):
    """Opens the tray menu and types an item's access key; known are windows already open."""
    menu = open_menu(desktop, program, icon, known)
    desktop.key(key)
    return menu


def access_key(caption):
    """The key a menu caption's "&" marks, as typed."""
    return re.search(r"&([^&])", caption).group(1).lower()


def exit_through_menu(desktop, program, icon, folder, currency="EUR,USD", refreshtime="23:59:59", known=(),
                      key="e"):
    window = icon[0]
    open_menu_item(desktop, program, icon, key, known)  # "&Exit"
    try:
        program.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after Exit")
    check(program.returncode == 0, "after Exit: " + finish_output(program))
    check(desktop.info(window) is None, "the tray icon outlived the program")
    settings = read_settings(folder)
    check(settings.get("currency") == currency, "exval.ini currency: %r" % settings)
    check(settings.get("refreshtime") == refreshtime, "exval.ini refreshtime: %r" % settings)


# --- cases -------------------------------------------------------------------------------

def case_clicks(args, home, edge="bottom", scale=1):
    folder = prepare_home(home)
    with Desktop(home) as desktop:
        desktop.start_tray(edge)
        program = desktop.start([args.program], dict(desktop.env(), QT_SCALE_FACTOR=str(scale)))
        icon = wait_docked(desktop, program)
        shots = os.path.join(args.artefacts, "tray-%s-%d00-percent" % (edge, scale))
        above = left_click_shows_popup(desktop, program, icon, shots, scale)
        check(above == (edge == "bottom"), "the pop-up is on the wrong side of the click for a tray at the " + edge)
        if scale == 1:
            right_click_during_slide(desktop, program, icon, shots)
        exit_through_menu(desktop, program, icon, folder)


def case_clicks_top(args, home):
    """The tray at the top right (GNOME's and xfce's default panels): below the click, sliding up."""
    case_clicks(args, home, edge="top")


def case_clicks_200_percent(args, home):
    """Qt scaling everything by 2: the pop-up still lies on the screen, 20 screen pixels above the click."""
    case_clicks(args, home, scale=2)


def case_dialogs(args, home, lang="C.UTF-8"):
    """Options and About through the menu's access keys; under ro_RO.UTF-8 with the Romanian
    captions and keys, the settings written under it read as under C."""
    folder = prepare_home(home)
    text = Translations(CATALOGUE).get if lang.startswith("ro") else (lambda english: english)
    suffix = "" if lang == "C.UTF-8" else "-" + lang.split("_")[0]
    with Desktop(home, lang=lang) as desktop:
        desktop.start_tray()
        program = desktop.start([args.program], desktop.env())
        icon = wait_docked(desktop, program)
        menu = open_menu_item(desktop, program, icon, access_key(text("&Options")))
        known = {icon[0], menu}
        dialog, info = wait_for("the options dialog", lambda: desktop.new_windows(program.pid, known))[0]
        # The written size is the least; the dialog grows with the texts of this system's font.
        check(info["width"] >= 297 and info["height"] >= 156, "options dialog size: %r" % info)
        os.makedirs(args.artefacts, exist_ok=True)
        desktop.screenshot(os.path.join(args.artefacts, "options%s.png" % suffix))
        check(desktop.x("xdotool", "getwindowname", str(dialog)).stdout.strip() == text("Options"),
              "options dialog caption")

        # The dialog blocks nothing else: a left click on the icon still shows the pop-up.
        window, icon_info = icon
        desktop.move_pointer(icon_info["left"] + icon_info["width"] // 2,
                             icon_info["top"] + icon_info["height"] // 2)
        desktop.click(1)
        wait_for("the pop-up over the open dialog",
                 lambda: desktop.new_windows(program.pid, known | {dialog}))

        # The edit box has the focus once the dialog is active (a click on its corner); Enter
        # is OK, which upper-cases a-z only and saves at once.
        desktop.click_at(info, 4, 4)
        desktop.key("ctrl+a")
        desktop.x("xdotool", "type", "gbp, eur")
        desktop.key("Return")
        wait_for("the dialog to close", lambda: not (desktop.info(dialog) or {}).get("viewable"))
        settings = read_settings(folder)
        check(settings.get("currency") == "GBP, EUR", "exval.ini after OK: %r" % settings)
        check(settings.get("refreshtime") == "23:59:59", "exval.ini after OK: %r" % settings)

        menu = open_menu_item(desktop, program, icon, access_key(text("&About")))
        about, info = wait_for("the about box", lambda: [
            (w, i) for w, i in desktop.new_windows(program.pid, {window, menu}) if not i["override"]])[0]
        check(info["width"] >= 219 and info["height"] >= 153, "about box size: %r" % info)
        check(desktop.x("xdotool", "getwindowname", str(about)).stdout.strip() == text("About"),
              "about box caption")
        desktop.screenshot(os.path.join(args.artefacts, "about%s.png" % suffix))
        desktop.click_at(info, 4, 4)  # activates the box; Enter is its OK
        desktop.key("Return")
        wait_for("the about box to close", lambda: not (desktop.info(about) or {}).get("viewable"))
        exit_through_menu(desktop, program, icon, folder, currency="GBP, EUR", key=access_key(text("&Exit")))


def program_title(program_path):
    """The title the program takes from its executable's name: up to the first point, the
    first character kept, the rest lower-cased."""
    stem = os.path.basename(program_path).split(".")[0]
    return stem[:1] + stem[1:].lower()


def close_report(desktop, program, known, title, what, shot=None):
    """Waits for a message box captioned with the title, checks nothing else came up, closes it;
    with shot, a screenshot of the box is kept there."""
    shown = wait_for(what, lambda: desktop.new_windows(program.pid, known))
    check(len(shown) == 1, "more than %s appeared: %r" % (what, shown))
    box, info = shown[0]
    check(not info["override"], "%s is a pop-up, not a dialog: %r" % (what, info))
    check(desktop.x("xdotool", "getwindowname", str(box)).stdout.strip() == title, "caption of " + what)
    if shot:
        desktop.screenshot(shot)
        desktop.x("convert", shot, "-crop", "%dx%d+%d+%d" % (info["width"], info["height"], info["left"], info["top"]),
                  "+repage", shot)
    desktop.click_at(info, 8, 8)  # activates the box; Enter is its OK
    desktop.key("Return")
    wait_for(what + " to close", lambda: not (desktop.info(box) or {}).get("viewable"))


def case_error_report(args, home):
    """A stored date that is no date ends the click in the error report, for the left click
    (no pop-up) and for the right one (no menu); the program goes on."""
    broken = RATES_DOCUMENT.replace('<Cube date="2099-12-31">', '<Cube date="02.12.2009">')
    folder = prepare_home(home, broken, SETTINGS.replace("23:59:59", "00:00:00"))
    title = program_title(args.program)
    with Desktop(home) as desktop:
        desktop.start_tray()
        program = desktop.start([args.program], desktop.env())
        icon = wait_docked(desktop, program)
        window, icon_info = icon
        for button in (1, 3):
            desktop.move_pointer(icon_info["left"] + icon_info["width"] // 2,
                                 icon_info["top"] + icon_info["height"] // 2)
            desktop.click(button)
            close_report(desktop, program, {window}, title, "the error report after button %d" % button)
            check(not desktop.new_windows(program.pid, {window}), "a window stayed after the error report")

        with open(os.path.join(folder, "exrate.xml"), "w") as f:
            f.write(RATES_DOCUMENT)
        exit_through_menu(desktop, program, icon, folder, refreshtime="00:00:00")


def case_exit_error(args, home):
    """Settings that cannot be written at exit reach the error report before the program ends."""
    folder = prepare_home(home)
    with Desktop(home) as desktop:
        desktop.start_tray()
        program = desktop.start([args.program], desktop.env())
        icon = wait_docked(desktop, program)
        shutil.rmtree(folder)  # the program folder is gone: "Unable to write to ..."
        open_menu_item(desktop, program, icon, "e")
        close_report(desktop, program, {icon[0]}, program_title(args.program), "the error report at exit")
        try:
            program.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after the error report")
        check(program.returncode == 0, "after Exit: " + finish_output(program))
        check(not os.path.exists(folder), "the program made its folder, which it never creates")


def case_fetch(args, home):
    """A left click on a new day shows the stored rates and fetches beside them; the menu's
    Refresh fetches again. A Refresh while the left click's fetch still runs is answered by
    that fetch: one download, one message box."""
    stale = RATES_DOCUMENT.replace("2099-12-31", "2001-01-02")
    folder = prepare_home(home, stale, SETTINGS.replace("23:59:59", "00:00:00"))
    with RatesServer(args.rates_url) as server, Desktop(home) as desktop:
        desktop.start_tray()
        program = desktop.start([args.program], desktop.env())
        icon = wait_docked(desktop, program)
        check(server.requests() == 0, "the program fetched before any click")

        window, icon_info = icon
        desktop.move_pointer(icon_info["left"] + icon_info["width"] // 2,
                             icon_info["top"] + icon_info["height"] // 2)
        desktop.click(1)
        wait_for("the pop-up", lambda: desktop.new_windows(program.pid, {window}))
        # The fetch runs in the background: it may reach the bank after the pop-up is up.
        today = time.strftime("%Y-%m-%d")
        wait_for("today's document stored", lambda: stored_date(folder) == today)
        check(server.requests() == 1, "requests after the left click: %d" % server.requests())

        # The stored document is today's now: the right click's check fetches nothing,
        # "&Refresh" fetches unconditionally and says so in a message box captioned with the
        # title taken from the executable's name ("pelivar" stays as it is).
        menu = open_menu_item(desktop, program, icon, "r")
        wait_for("the menu to close", lambda: not (desktop.info(menu) or {}).get("viewable"))
        close_report(desktop, program, {window}, program_title(args.program), "the message box")
        check(server.requests() == 2, "requests after Refresh: %d" % server.requests())

        # A new day again, and a bank 4 s late: the Refresh chosen meanwhile waits for the
        # running fetch, whose end brings the one box.
        with open(os.path.join(folder, "exrate.xml"), "w") as f:
            f.write(stale)
        server.serve_body(RATES_DOCUMENT.replace("2099-12-31", today), after=4)
        desktop.move_pointer(icon_info["left"] + icon_info["width"] // 2,
                             icon_info["top"] + icon_info["height"] // 2)
        desktop.click(1)
        popup = wait_for("the pop-up again", lambda: desktop.new_windows(program.pid, {window}))[0][0]
        wait_for("the fetch under way", lambda: server.requests() == 3)
        open_menu_item(desktop, program, icon, "r", {popup})
        os.makedirs(args.artefacts, exist_ok=True)
        close_report(desktop, program, {window, popup}, program_title(args.program), "the joined Refresh's box",
                     shot=os.path.join(args.artefacts, "refresh-during-fetch.png"))
        check(server.requests() == 3, "requests after a Refresh during a fetch: %d" % server.requests())
        check(stored_date(folder) == today, "the stored date after the joined Refresh: %r" % stored_date(folder))
        exit_through_menu(desktop, program, icon, folder, refreshtime="00:00:00")


def on_screen(info):
    return (info["left"] >= 0 and info["top"] >= 0 and info["left"] + info["width"] <= SCREEN_SIZE[0]
            and info["top"] + info["height"] <= SCREEN_SIZE[1])


def clipboard(desktop):
    return desktop.x("xclip", "-selection", "clipboard", "-o").stdout


def case_menu_fetch(args, home):
    """The right click of a new day opens the menu at once with the stored rates and fetches
    beside it; the bank answers 4 s late. The menu is up before the new document is stored, and
    still open 3 s after the click and after the fetch ended, wholly on the screen, showing the
    rows it opened with (Qt's menu keeps an open menu's shape; only
    captions change in place); the next opening shows the new rates, and the keyboard reaches
    the EUR row, which copies its rate. A first start's first right click opens a menu too."""
    stale = RATES_DOCUMENT.replace("2099-12-31", "2001-01-02")
    folder = prepare_home(home, stale, SETTINGS.replace("23:59:59", "00:00:00"))
    today = datetime.date.today().isoformat()
    fresh = RATES_DOCUMENT.replace("2099-12-31", today).replace("4.9771", "5.0960")
    os.makedirs(args.artefacts, exist_ok=True)
    with RatesServer(args.rates_url) as server, Desktop(home) as desktop:
        # Late enough that a busy machine's look for the menu cannot outlast it, and within the
        # test build's 6 s fetch limit.
        server.serve_body(fresh, after=4)
        desktop.start_tray()
        program = desktop.start([args.program], desktop.env())
        icon = wait_docked(desktop, program)
        window, icon_info = icon
        desktop.move_pointer(icon_info["left"] + icon_info["width"] // 2, icon_info["top"] + icon_info["height"] // 2)
        desktop.click(3)
        clicked = time.monotonic()
        menu, opened = wait_for("the menu", lambda: desktop.new_windows(program.pid, {window}))[0]
        check(stored_date(folder) != today, "the menu waited for the fetch")
        wait_for("the new document stored", lambda: stored_date(folder) == today, timeout=10)
        time.sleep(max(0.0, clicked + 3 - time.monotonic()))
        now = desktop.info(menu) or {}
        desktop.screenshot(os.path.join(args.artefacts, "menu-during-fetch.png"))
        check(now.get("viewable"), "the menu closed when the fetch ended")
        check(on_screen(now), "the menu left the screen: %r" % now)
        check((now["left"], now["top"], now["height"]) == (opened["left"], opened["top"], opened["height"]),
              "the open menu moved or changed its shape: %r, then %r" % (opened, now))
        desktop.key("Escape")
        wait_for("the menu to close", lambda: not (desktop.info(menu) or {}).get("viewable"))

        # The next opening has the new rates; Down twice reaches the EUR row, Return copies it.
        desktop.click(3)
        menu, opened = wait_for("the menu again", lambda: desktop.new_windows(program.pid, {window}))[0]
        desktop.screenshot(os.path.join(args.artefacts, "menu-after-fetch.png"))
        desktop.key("Down")
        desktop.key("Down")
        desktop.key("Return")
        wait_for("the menu to close", lambda: not (desktop.info(menu) or {}).get("viewable"))
        wait_for("the rate on the clipboard", lambda: clipboard(desktop) == "5,0960")
        # A right click within a tenth of a second of a row chosen by the keyboard is lost on
        # Xvfb and trayer (not so after Escape); a person's next click comes later.
        time.sleep(0.5)
        exit_through_menu(desktop, program, icon, folder, refreshtime="00:00:00")

        # A first start: nothing stored; its first right click opens the menu, which stays.
        os.remove(os.path.join(folder, "exrate.xml"))
        program = desktop.start([args.program], desktop.env())
        icon = wait_docked(desktop, program)
        window, icon_info = icon
        desktop.move_pointer(icon_info["left"] + icon_info["width"] // 2, icon_info["top"] + icon_info["height"] // 2)
        desktop.click(3)
        clicked = time.monotonic()
        menu, opened = wait_for("the first start's menu", lambda: desktop.new_windows(program.pid, {window}))[0]
        desktop.screenshot(os.path.join(args.artefacts, "menu-first-start-fetching.png"))
        rates = os.path.join(folder, "exrate.xml")
        wait_for("the first document stored", lambda: os.path.exists(rates) and stored_date(folder) == today,
                 timeout=10)
        time.sleep(max(0.0, clicked + 3 - time.monotonic()))
        now = desktop.info(menu) or {}
        desktop.screenshot(os.path.join(args.artefacts, "menu-first-start.png"))
        check(now.get("viewable") and on_screen(now), "the first start's menu closed or left the screen: %r" % now)
        desktop.key("Escape")
        exit_through_menu(desktop, program, icon, folder, refreshtime="00:00:00")


def case_refresh_error(args, home):
    """The menu's Refresh against a bank that refuses the connection, then one answering 503:
    the box keeps its written words and names the cause below them."""
    folder = prepare_home(home)
    os.makedirs(args.artefacts, exist_ok=True)
    with Desktop(home) as desktop:
        desktop.start_tray()
        program = desktop.start([args.program], desktop.env())
        icon = wait_docked(desktop, program)
        window = icon[0]
        title = program_title(args.program)
        open_menu_item(desktop, program, icon, "r")  # nothing listens on the bank's port
        close_report(desktop, program, {window}, title, "the refused refresh's box",
                           shot=os.path.join(args.artefacts, "refresh-refused.png"))
        with RatesServer(args.rates_url) as server:
            server.answer_with("name=status&code=503")
            open_menu_item(desktop, program, icon, "r")
            close_report(desktop, program, {window}, title, "the 503 refresh's box",
                         shot=os.path.join(args.artefacts, "refresh-503.png"))
        exit_through_menu(desktop, program, icon, folder)


def case_url_refused(args, home):
    """A url in the settings that is neither https nor on this computer is named in a message
    box at the start; the program goes on, with the built-in address."""
    folder = prepare_home(home, settings=SETTINGS + "url=http://example.org/nbrfxrates.xml\n")
    os.makedirs(args.artefacts, exist_ok=True)
    with Desktop(home) as desktop:
        desktop.start_tray()
        program = desktop.start([args.program], desktop.env())
        icon = wait_docked(desktop, program)
        close_report(desktop, program, {icon[0]}, program_title(args.program), "the refused url's box",
                     shot=os.path.join(args.artefacts, "url-refused.png"))
        exit_through_menu(desktop, program, icon, folder)


def case_handshake_reset(args, home):
    """The url key names an https bank whose firewall resets the connection after the client's
    hello: the menu's Refresh says so in its box, in those words."""
    with tempfile.TemporaryDirectory() as recorded:
        script = os.path.join(os.path.dirname(LOOPBACK_SERVER), "tls_hello_server.py")
        server = subprocess.Popen([sys.executable, script, recorded, "reset"], stdout=subprocess.PIPE, text=True)
        try:
            port = int(server.stdout.readline().strip() or 0)
            check(port != 0, "the TLS hello server did not start")
            url = "https://127.0.0.1:%d/nbrfxrates.xml" % port
            folder = prepare_home(home, settings=SETTINGS + "url=" + url + "\n")
            os.makedirs(args.artefacts, exist_ok=True)
            with Desktop(home) as desktop:
                desktop.start_tray()
                program = desktop.start([args.program], desktop.env())
                icon = wait_docked(desktop, program)
                open_menu_item(desktop, program, icon, "r")
                close_report(desktop, program, {icon[0]}, program_title(args.program), "the reset refresh's box",
                             shot=os.path.join(args.artefacts, "handshake-reset.png"))
                check(os.path.exists(os.path.join(recorded, "groups.txt")), "no hello reached the server")
                exit_through_menu(desktop, program, icon, folder)
        finally:
            server.kill()
            server.wait()


def fetch_leftovers(folder):
    return [name for name in os.listdir(folder) if name.startswith("exrate.xml.")]


def case_stalled_bank(args, home):
    """A bank that takes the connection and answers nothing: the pop-up shows the stored rates
    while the fetch still runs, the menu opens meanwhile, and Exit ends the fetch and the
    program with nothing left behind."""
    stale = RATES_DOCUMENT.replace("2099-12-31", "2001-01-02")
    folder = prepare_home(home, stale, SETTINGS.replace("23:59:59", "00:00:00"))
    with RatesServer(args.rates_url) as server, Desktop(home) as desktop:
        server.answer_with("name=silent&seconds=120")
        desktop.start_tray()
        program = desktop.start([args.program], desktop.env())
        icon = wait_docked(desktop, program)
        window, icon_info = icon
        desktop.move_pointer(icon_info["left"] + icon_info["width"] // 2,
                             icon_info["top"] + icon_info["height"] // 2)
        desktop.click(1)
        popup = wait_for("the pop-up", lambda: desktop.new_windows(program.pid, {window}))[0][0]
        # The fetch's temporary file is there with the pop-up up: it came while the bank kept
        # silent (a click that waited would show it only once the fetch had given up).
        wait_for("the fetch under way", lambda: server.requests() == 1 and fetch_leftovers(folder))
        check((desktop.info(popup) or {}).get("viewable"), "the pop-up is not up while the fetch runs")
        os.makedirs(args.artefacts, exist_ok=True)
        desktop.screenshot(os.path.join(args.artefacts, "stalled-bank-popup.png"))

        # With the menu up the fetch still runs; it is looked at before Exit is typed, as Exit
        # may end the fetch at once: the transfer looks at the cancel flag 0.2 s after it
        # starts and every second after that, and a key typed just before one of those looks
        # leaves no temporary file by the time the key's command has returned.
        open_menu(desktop, program, icon, {popup})
        check(fetch_leftovers(folder), "the fetch ended before Exit was chosen")
        desktop.key("e")  # "&Exit" while the fetch runs
        try:
            program.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after Exit during a fetch")
        check(program.returncode == 0, "after Exit: " + finish_output(program))
        check(not fetch_leftovers(folder), "a temporary file stayed: %r" % fetch_leftovers(folder))
        check(stored_date(folder) == "2001-01-02", "the stored document changed")
        check(read_settings(folder).get("refreshtime") == "00:00:00", "exval.ini: %r" % read_settings(folder))


def yearly_document(year, last_day):
    """The bank's yearly document: one Cube per weekday of the year up to last_day, the rates
    moving smoothly; HUF is published per 100."""
    cubes = []
    day = datetime.date(year, 1, 2)
    while day <= min(last_day, datetime.date(year, 12, 31)):
        if day.weekday() < 5:
            n = day.toordinal()
            cubes.append('<Cube date="%s"><Rate currency="EUR">%.4f</Rate>'
                         '<Rate currency="HUF" multiplier="100">%.4f</Rate><Rate currency="USD">%.4f</Rate></Cube>'
                         % (day.isoformat(), 4.97 + 0.03 * math.sin(n / 40) + 0.008 * math.sin(n / 6),
                            1.27 + 0.02 * math.sin(n / 60), 4.30 + 0.15 * math.sin(n / 90) + 0.02 * math.sin(n / 9)))
        day += datetime.timedelta(days=1)
    return RATES_DOCUMENT.split("<Cube")[0] + "\n".join(cubes) + "\n  </Body>\n</DataSet>\n"


def case_history(args, home):
    """The menu's History opens a window of charts from the stored yearly documents; hovering
    shows a fixing, a range button redraws the charts for a year."""
    folder = prepare_home(home, settings=SETTINGS.replace("EUR,USD", "EUR,USD,HUF"))
    today = datetime.date.today()
    os.makedirs(os.path.join(folder, "history"))
    # Every year the "1 year" range reads, with the weeks before it (in early January that is
    # the year before last too), and the next one when midnight of 31 December comes during the
    # test (a document with no fixings yet, as the bank's is on 1 January).
    tomorrow = today + datetime.timedelta(days=1)
    for year in range((today - datetime.timedelta(days=365 + 31)).year, tomorrow.year + 1):
        with open(os.path.join(folder, "history", "nbrfxrates%d.xml" % year), "w") as f:
            f.write(yearly_document(year, today))
    series = (0, 90, 170)
    with Desktop(home) as desktop:
        desktop.start_tray()
        program = desktop.start([args.program], desktop.env())
        icon = wait_docked(desktop, program)
        menu = open_menu_item(desktop, program, icon, "h")  # "&History"
        window, info = wait_for("the history window", lambda: [
            (w, i) for w, i in desktop.new_windows(program.pid, {icon[0], menu}) if not i["override"]])[0]
        title = program_title(args.program) + " - History"
        check(desktop.x("xdotool", "getwindowname", str(window)).stdout.strip() == title, "history window caption")
        check(info["left"] >= 0 and info["top"] >= 0 and info["left"] + info["width"] <= 1024
              and info["top"] + info["height"] <= 768, "the history window is off the screen: %r" % info)
        os.makedirs(args.artefacts, exist_ok=True)
        shot = os.path.join(args.artefacts, "history-month.png")

        def charts_drawn():
            desktop.screenshot(shot)
            return colours_in(desktop, shot, info).get(series, 0) > 600
        wait_for("three charts drawn", charts_drawn)

        # The pointer over the first chart: the fixing under it in a light yellow box.
        desktop.move_pointer(info["left"] + info["width"] // 2, info["top"] + 100)

        def hover_shown():
            desktop.screenshot(shot)
            return colours_in(desktop, shot, info).get((255, 255, 225), 0) > 200
        wait_for("the fixing under the pointer", hover_shown)

        # "1 year", the third button of the top row: it turns blue and the lines grow longer.
        desktop.click_at(info, 205, 17)
        year_shot = os.path.join(args.artefacts, "history-year.png")

        def year_chosen():
            desktop.screenshot(year_shot)
            crop = dict(info, left=info["left"] + 200, top=info["top"] + 8, width=10, height=4)
            return colours_in(desktop, year_shot, crop).get(series, 0) == 40
        wait_for("the year's charts", year_chosen)

        # The year's fetch finds nothing due: the red "Fetching..." at the top right goes.
        def fetch_done():
            desktop.screenshot(year_shot)
            top_right = dict(info, left=info["left"] + info["width"] // 2, top=info["top"] + 2,
                             width=info["width"] // 2 - 2, height=28)
            counts = colours_in(desktop, year_shot, top_right)
            return not any(n for (r, g, b), n in counts.items() if r > 150 and g < 80 and b < 80)
        wait_for("the year's fetch to end", fetch_done)
        # The window alone, as the README shows it.
        desktop.x("convert", year_shot, "-crop", "%dx%d+%d+%d" % (info["width"], info["height"], info["left"],
                  info["top"]), "+repage", os.path.join(args.artefacts, "history-window.png"))
        # The three plots start at one edge: a single column holds the left frames of them all
        # (#b3b3b3 on white, the frame's grey), not three columns a few pixels apart.
        frames = frame_columns(desktop, os.path.join(args.artefacts, "history-window.png"), (179, 179, 179), 160)
        check(frames and max(frames.values()) >= 3 * 80, "the charts' plots do not share one edge: %r" % frames)
        if program.poll() is not None:
            raise Failure("the program ended: " + finish_output(program))
        exit_through_menu(desktop, program, icon, folder, currency="EUR,USD,HUF", known={window})


def case_tour_ro(args, home, scale=1):
    """Every window of the tray program under ro_RO.UTF-8, kept as screenshots to be looked at:
    the pop-up, the menu, History, Invoice rate, Options, About and the window without a tray,
    each titled in Romanian."""
    lang = "ro_RO.UTF-8"
    text = Translations(CATALOGUE).get
    folder = prepare_home(home, settings=SETTINGS.replace("EUR,USD", "EUR,USD,HUF"))
    today = datetime.date.today()
    os.makedirs(os.path.join(folder, "history"))
    for year in range((today - datetime.timedelta(days=365 + 31)).year, today.year + 2):
        with open(os.path.join(folder, "history", "nbrfxrates%d.xml" % year), "w") as f:
            f.write(yearly_document(year, today))
    shots = os.path.join(args.artefacts, "ro-%d00-percent" % scale)
    os.makedirs(shots, exist_ok=True)
    screen = "%dx%dx24" % (1024 * scale, 768 * scale)
    title = program_title(args.program)

    def crop(shot, info, name):
        desktop.x("convert", shot, "-crop", "%dx%d+%d+%d" % (info["width"], info["height"], info["left"],
                  info["top"]), "+repage", os.path.join(shots, name))

    def window_titled(program, known, caption):
        found = [(w, i) for w, i in desktop.new_windows(program.pid, known) if not i["override"]]
        for w, i in found:
            check(desktop.x("xdotool", "getwindowname", str(w)).stdout.strip() == caption,
                  "a window titled %r, not %r" % (desktop.x("xdotool", "getwindowname", str(w)).stdout.strip(),
                                                   caption))
        return found

    with Desktop(home, screen=screen, lang=lang) as desktop:
        desktop.start_tray()
        env = dict(desktop.env(), QT_SCALE_FACTOR=str(scale))
        program = desktop.start([args.program], env)
        icon = wait_docked(desktop, program)
        window, icon_info = icon
        desktop.move_pointer(icon_info["left"] + icon_info["width"] // 2, icon_info["top"] + icon_info["height"] // 2)
        desktop.click(1)
        popup, info = wait_for("the pop-up", lambda: desktop.new_windows(program.pid, {window}))[0]
        shot = os.path.join(shots, "screen.png")
        desktop.screenshot(shot)
        crop(shot, info, "popup.png")
        wait_for("the pop-up to go", lambda: not (desktop.info(popup) or {}).get("viewable"), timeout=WAIT)

        menu = open_menu(desktop, program, icon, {popup})
        menu_info = wait_for("the menu shown", lambda: (desktop.info(menu) or {}).get("viewable") and desktop.info(menu))
        desktop.screenshot(shot)
        crop(shot, menu_info, "menu.png")
        desktop.key(access_key(text("&History")))
        known = {window, popup, menu}
        history, info = wait_for("the history window", lambda: window_titled(program, known, title + text(" - History")))[0]
        time.sleep(1.0)
        desktop.screenshot(shot)
        crop(shot, info, "history.png")
        known.add(history)

        menu = open_menu_item(desktop, program, icon, access_key(text("&Invoice rate...")), known)
        known.add(menu)
        invoice, info = wait_for("the invoice rate window",
                                 lambda: window_titled(program, known, title + text(" - Invoice rate")))[0]
        time.sleep(0.5)
        desktop.screenshot(shot)
        crop(shot, info, "invoice-rate.png")
        known.add(invoice)

        for caption, name, close in (("&Options", "options.png", "Escape"), ("&About", "about.png", "Return")):
            menu = open_menu_item(desktop, program, icon, access_key(text(caption)), known)
            known.add(menu)
            dialog, info = wait_for(name, lambda: window_titled(program, known, text(caption.replace("&", ""))))[0]
            time.sleep(0.3)
            desktop.screenshot(shot)
            crop(shot, info, name)
            desktop.click_at(info, 4, 4)
            desktop.key(close)
            wait_for("%s to close" % name, lambda: not (desktop.info(dialog) or {}).get("viewable"))
        exit_through_menu(desktop, program, icon, folder, currency="EUR,USD,HUF", known=known,
                          key=access_key(text("&Exit")))

    # Without a tray: the window that shows the rates instead.
    with Desktop(home, screen=screen, lang=lang) as desktop:
        bus, bus_pid = start_session_bus(desktop)
        env = dict(desktop.env(), DBUS_SESSION_BUS_ADDRESS=bus, QT_SCALE_FACTOR=str(scale))
        program = desktop.start([args.program], env)
        window, info = wait_for("the window with the rates", lambda: find_no_tray_window(desktop, program))
        time.sleep(0.3)
        shot = os.path.join(shots, "screen.png")
        desktop.screenshot(shot)
        crop(shot, info, "no-tray.png")
        os.kill(bus_pid, signal.SIGTERM)
        wait_for("the program's end with its bus", lambda: program.poll() is not None)
        os.remove(shot)


MANY_CURRENCIES = ("EUR", "USD", "GBP", "CHF", "HUF", "PLN", "CZK", "SEK", "XAU", "JPY")


def many_currencies_document(year, last_day):
    """A yearly document with ten currencies, each moving smoothly at its own level."""
    cubes = []
    day = datetime.date(year, 1, 2)
    while day <= min(last_day, datetime.date(year, 12, 31)):
        if day.weekday() < 5:
            n = day.toordinal()
            rates = "".join('<Rate currency="%s">%.4f</Rate>' % (code, (i + 1) * (1 + 0.03 * math.sin(n / 30 + i)))
                            for i, code in enumerate(MANY_CURRENCIES))
            cubes.append('<Cube date="%s">%s</Cube>' % (day.isoformat(), rates))
        day += datetime.timedelta(days=1)
    return RATES_DOCUMENT.split("<Cube")[0] + "\n".join(cubes) + "\n  </Body>\n</DataSet>\n"


def case_history_many(args, home):
    """Ten currencies on the most common laptop screen, 1366 x 768: the History window opens
    inside the screen, its charts keep a readable height and the mouse wheel scrolls them."""
    global SCREEN_SIZE
    SCREEN_SIZE = (1366, 768)
    folder = prepare_home(home, settings=SETTINGS.replace("EUR,USD", ",".join(MANY_CURRENCIES)))
    today = datetime.date.today()
    os.makedirs(os.path.join(folder, "history"))
    for year in (today.year - 1, today.year):
        with open(os.path.join(folder, "history", "nbrfxrates%d.xml" % year), "w") as f:
            f.write(many_currencies_document(year, today))
    with Desktop(home, screen="1366x768x24") as desktop:
        desktop.start_tray()
        program = desktop.start([args.program], desktop.env())
        icon = wait_docked(desktop, program)
        menu = open_menu_item(desktop, program, icon, "h")  # "&History"
        window, info = wait_for("the history window", lambda: [
            (w, i) for w, i in desktop.new_windows(program.pid, {icon[0], menu}) if not i["override"]])[0]
        check(info["left"] >= 0 and info["top"] >= 0 and info["left"] + info["width"] <= 1366
              and info["top"] + info["height"] <= 768, "the history window is off the screen: %r" % info)
        os.makedirs(args.artefacts, exist_ok=True)
        top_shot = os.path.join(args.artefacts, "history-1366-top.png")

        def drawn():
            desktop.screenshot(top_shot)
            return colours_in(desktop, top_shot, info).get((0, 90, 170), 0) > 600
        wait_for("the first charts drawn", drawn)
        before = colours_in(desktop, top_shot, info)

        # Ten notches down over the charts: others come into view.
        desktop.move_pointer(info["left"] + info["width"] // 2, info["top"] + info["height"] // 2)
        for _ in range(10):
            desktop.click(5)
        end_shot = os.path.join(args.artefacts, "history-1366-scrolled.png")

        def scrolled():
            desktop.screenshot(end_shot)
            return colours_in(desktop, end_shot, info) != before
        wait_for("the charts scrolled", scrolled)
        for shot in (top_shot, end_shot):
            desktop.x("convert", shot, "-crop", "%dx%d+%d+%d" % (info["width"], info["height"], info["left"],
                      info["top"]), "+repage", shot)
        if program.poll() is not None:
            raise Failure("the program ended: " + finish_output(program))
        exit_through_menu(desktop, program, icon, folder, currency=",".join(MANY_CURRENCIES), known={window})


def case_late_tray(args, home):
    folder = prepare_home(home)
    with Desktop(home) as desktop:
        env = desktop.env()
        # A Wayland session: the program must still choose X11 to place its pop-up.
        env["WAYLAND_DISPLAY"] = "wayland-pelivar-absent"
        env["XDG_SESSION_TYPE"] = "wayland"
        program = desktop.start([args.program], env)
        name = os.path.basename(args.program)
        wait_for("the program's windows", lambda: program.poll() is not None or desktop.has_window_named(name))
        if program.poll() is not None:
            raise Failure("the program ended without a tray: " + finish_output(program))

        def said_no_tray():
            with open(program.log) as f:
                said = f.read()
            return "no system tray found" in said and "as soon as one starts" in said
        wait_for("the line about the missing tray on standard error", said_no_tray)
        desktop.start_tray()
        icon = wait_docked(desktop, program)
        exit_through_menu(desktop, program, icon, folder)


def start_session_bus(desktop):
    """A private session bus, as a desktop session has; returns its address and the daemon's pid."""
    address = "unix:path=" + os.path.join(desktop.home, "bus")
    started = subprocess.run(["dbus-daemon", "--session", "--address=" + address, "--fork", "--print-pid=1"],
                             env=desktop.env(), capture_output=True, text=True, timeout=WAIT)
    check(started.returncode == 0, "the session bus did not start: " + started.stderr)
    return address, int(started.stdout.split()[0])


def case_second_start(args, home):
    """A second start (autostart and the menu both) asks the running program to show itself
    (the pop-up by its icon) and ends with status 0; the first keeps its one icon. Where it
    reaches no running program (no session bus) and finds the lock held, it says so. With no
    runtime folder the lock lives in the program folder."""
    folder = prepare_home(home)
    with Desktop(home) as desktop:
        desktop.start_tray()
        bus, bus_pid = start_session_bus(desktop)
        try:
            for runtime, session_bus in ((True, True), (False, True), (True, False)):
                step("runtime folder: %s, session bus: %s" % (runtime, session_bus))
                env = desktop.env()
                if not runtime:
                    del env["XDG_RUNTIME_DIR"]
                if session_bus:
                    env["DBUS_SESSION_BUS_ADDRESS"] = bus
                program = desktop.start([args.program], env)
                icon = wait_docked(desktop, program)
                second = subprocess.run([args.program], env=env, capture_output=True, text=True, timeout=WAIT)
                if session_bus:
                    # Qt may warn of the missing runtime folder; nothing of the program's own.
                    check(second.returncode == 0 and "pelivar:" not in second.stderr,
                          "second start: exit code %d, stderr: %r" % (second.returncode, second.stderr))
                    popup, info = wait_for("the pop-up the second start asked for",
                                           lambda: desktop.new_windows(program.pid, {icon[0]}))[0]
                    check(info["override"], "the second start showed %r, not the pop-up" % info)
                    # A click on the rates slides it away at once.
                    desktop.click_at(info, info["width"] // 2, 10)
                    wait_for("the pop-up's slide", lambda: not desktop.new_windows(program.pid, {icon[0]}))
                else:
                    check(second.returncode == 1, "second start: exit code %d" % second.returncode)
                    check(second.stderr == "pelivar: already running, but the running program does not answer\n",
                          "second start: stderr says %r" % second.stderr)
                if program.poll() is not None:
                    raise Failure("the first program ended: " + finish_output(program))
                docked = desktop.docked_icon(program.pid)
                check(docked is not None and docked[0] == icon[0], "the first program's icon went")
                exit_through_menu(desktop, program, icon, folder)
        finally:
            os.kill(bus_pid, signal.SIGTERM)


def find_no_tray_window(desktop, program):
    """The program's ordinary top-level window titled "Pelivar", when mapped."""
    if program.poll() is not None:
        raise Failure("the program ended: " + finish_output(program))
    for window, info in desktop.new_windows(program.pid, ()):
        name = desktop.x("xdotool", "getwindowname", str(window)).stdout.strip()
        if name == "Pelivar" and not info["override"]:
            return window, info
    return None


def case_no_tray(args, home):
    """No tray host at all (a bare X server): the rates show in a window titled "Pelivar" within
    5 s of the start; a second start shows it again and ends with status 0; trayer started
    afterwards docks the icon; a lost session bus ends the program."""
    prepare_home(home)
    with Desktop(home) as desktop:
        bus, bus_pid = start_session_bus(desktop)
        env = desktop.env()
        env["DBUS_SESSION_BUS_ADDRESS"] = bus
        started = time.monotonic()
        program = desktop.start([args.program], env)
        window, info = wait_for("the window with the rates", lambda: find_no_tray_window(desktop, program))
        check(time.monotonic() - started <= 5.0, "the window came %.1f s after the start" % (time.monotonic() - started))
        check(info["width"] > 200 and info["height"] > 100, "the window has no room for the rates: %r" % info)
        os.makedirs(args.artefacts, exist_ok=True)
        desktop.screenshot(os.path.join(args.artefacts, "no-tray-window.png"))

        second = subprocess.run([args.program], env=env, capture_output=True, text=True, timeout=WAIT)
        check(second.returncode == 0 and second.stderr == "",
              "second start: exit code %d, stderr: %r" % (second.returncode, second.stderr))
        again = wait_for("the window after the second start", lambda: find_no_tray_window(desktop, program))
        check(again[0] == window, "the second start made another window")

        desktop.start_tray()
        wait_docked(desktop, program)
        desktop.screenshot(os.path.join(args.artefacts, "no-tray-then-trayer.png"))
        check(find_no_tray_window(desktop, program) is not None, "the window went when the tray came")

        # The session bus goes: a program no later start could reach ends, as Exit ends it.
        os.kill(bus_pid, signal.SIGTERM)
        wait_for("the program's end with its bus", lambda: program.poll() is not None)
        check(program.returncode == 0, "the program ended with %s: %s" % (program.returncode, finish_output(program)))


def case_no_display(args, home):
    prepare_home(home)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
           "XDG_CONFIG_HOME": os.path.join(home, "config"), "LANG": "C.UTF-8"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    runs = [
        ("no DISPLAY", {}, "no graphical display"),
        ("a DISPLAY nobody serves", {"DISPLAY": ":4095"}, "cannot connect to the graphical display"),
    ]
    for name, extra, expected in runs:
        result = subprocess.run([args.program], env=dict(env, **extra), capture_output=True,
                                text=True, timeout=WAIT)
        check(result.returncode == 1, "%s: exit code %d, stderr: %s" % (name, result.returncode, result.stderr))
        check(expected in result.stderr, "%s: stderr says %r" % (name, result.stderr))
        check(result.stderr.startswith("pelivar: "), "%s: stderr says %r" % (name, result.stderr))


def host_main(doc, hosts, tool_option, name, logs):
    """The command line of a tray host's end-to-end script: runs hosts[name] with its tools
    present, and on a failure prints the logs the run left in its home."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--artefacts", required=True)
    parser.add_argument(tool_option)
    parser.add_argument("--rates-url", required=True, help="the address built into the program")
    parser.add_argument(name, choices=sorted(hosts))
    args = parser.parse_args()
    host = getattr(args, name)
    run, tools = hosts[host]
    for tool in tools:
        if shutil.which(tool) is None:
            print("missing tool: %s (scripts/setup.sh --tests installs it)" % tool, file=sys.stderr)
            return 1
    home = tempfile.mkdtemp(prefix="pelivar-e2e-")
    try:
        run(args, home)
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        for log in logs:
            path = os.path.join(home, log)
            if os.path.exists(path):
                with open(path) as f:
                    print("--- %s ---\n%s" % (log, f.read()[-4000:]), file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("passed: %s" % host)
    return 0


CASES = {"clicks": case_clicks, "clicks-top": case_clicks_top, "clicks-200-percent": case_clicks_200_percent,
         "dialogs": case_dialogs, "dialogs-ro": lambda args, home: case_dialogs(args, home, "ro_RO.UTF-8"),
         "error-report": case_error_report, "exit-error": case_exit_error, "fetch": case_fetch,
         "history": case_history, "history-many": case_history_many, "late-tray": case_late_tray,
         "menu-fetch": case_menu_fetch, "no-display": case_no_display, "no-tray": case_no_tray,
         "refresh-error": case_refresh_error, "second-start": case_second_start, "stalled-bank": case_stalled_bank,
         "tour-ro": case_tour_ro, "tour-ro-200-percent": lambda args, home: case_tour_ro(args, home, scale=2),
         "url-refused": case_url_refused, "handshake-reset": case_handshake_reset}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("--rates-url", required=True, help="the address built into the program")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    for tool in ("Xvfb", "trayer", "xdotool", "xwininfo", "xdpyinfo", "import", "convert", "dbus-daemon", "xclip"):
        if shutil.which(tool) is None:
            print("missing tool: %s (scripts/setup.sh --tests installs it)" % tool, file=sys.stderr)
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
