#!/usr/bin/env python3
"""The tray program end to end on StatusNotifier tray hosts: xfce4-panel's status tray on a
virtual X server, and waybar in a headless sway session (Wayland, the program on XWayland).
Each host is clicked the way a user would: a left click shows the pop-up on screen near the
icon, a right click opens the program's menu drawn by the host, Exit ends the program.

    status_tray_e2e.py --program build/bin/pelivar --artefacts DIR [--virtual-pointer TOOL] --rates-url URL HOST

HOST is one of the names in HOSTS.
"""

import os
import re
import shutil
import subprocess
import sys
import time

import tray_e2e
from tray_e2e import Translations, Desktop, Failure, check, finish_output, prepare_home, read_settings, step, wait_for

SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768
# How far the pop-up may lie from the click and still count as next to the icon.
NEAR = 160
# The icon's gold coin, found on a screenshot of the panel.
ICON_GOLD = "#e8b731"
NOBODY = 65534
# Pixels next to the top left corner, where the pointer waits while screenshots are searched.
PARKED = 64

XFCE_PANEL_LAYOUT = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
"""

SWAY_CONFIG = """xwayland enable
output HEADLESS-1 resolution {width}x{height} position 0 0
default_border none
exec sh -c 'env > {home}/session.env'
"""
WAYBAR_COMMAND = "waybar -c {home}/config/waybar/config -s {home}/config/waybar/style.css > {home}/waybar.log 2>&1"
WAYBAR_CONFIG = """{"position": "bottom", "height": 30, "modules-right": ["tray"], "tray": {"icon-size": 22}}
"""
WAYBAR_STYLE = """* { font-family: sans-serif; font-size: 12px; }
window#waybar { background: #303030; }
"""


def bus_owner_pid(run, name):
    """The process holding a name on the session bus, or None."""
    result = run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                 "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name)
    match = re.search(r"uint32 (\d+)", result.stdout)
    return int(match.group(1)) if match else None


def end_pid(pid):
    try:
        os.kill(pid, 15)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.05)


class XfcePanel(Desktop):
    """xfce4-panel with its status tray (a StatusNotifier host on X11) on a private session bus."""

    def __init__(self, home, late=False):
        super().__init__(home)
        self.late = late

    def __enter__(self):
        super().__enter__()
        # The bus starts xfconfd with the bus's own environment: the panel layout must be in
        # the folder XDG_CONFIG_HOME names when the bus starts.
        layout = os.path.join(self.home, "config", "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(layout, exist_ok=True)
        with open(os.path.join(layout, "xfce4-panel.xml"), "w") as f:
            f.write(XFCE_PANEL_LAYOUT)
        self.bus = "unix:path=" + os.path.join(self.home, "bus")
        started = subprocess.run(["dbus-daemon", "--session", "--address=" + self.bus, "--fork", "--print-pid=1"],
                                 env=self.env(), capture_output=True, text=True, timeout=tray_e2e.WAIT)
        check(started.returncode == 0, "the session bus did not start: " + started.stderr)
        self.bus_pid = int(started.stdout.split()[0])
        if not self.late:
            self.start_host()
        return self

    def start_host(self):
        panel = subprocess.Popen(["xfce4-panel", "--disable-wm-check"], env=self.env(),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(panel)
        wait_for("the panel's status tray", lambda: bus_owner_pid(self.x, "org.kde.StatusNotifierWatcher"))

    def __exit__(self, *exc):
        # Started by the bus, not by us: found through the names they hold.
        helpers = [bus_owner_pid(self.x, name) for name in ("org.xfce.Xfconf", "org.a11y.Bus")]
        super().__exit__(*exc)
        for pid in helpers:
            if pid:
                end_pid(pid)
        end_pid(self.bus_pid)
        return False

    def env(self):
        env = super().env()
        if getattr(self, "bus", None):
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        env["NO_AT_BRIDGE"] = "1"
        return env

    def start_program(self, program):
        return self.start([program], self.env())

    def point(self, x, y):
        self.move_pointer(x, y)

    def point_and_click(self, x, y, button):
        self.point(x, y)
        self.click(button)


class LinePointer:
    """Clicks through a helper process that takes one command a line ("move ...", "click left")
    on its standard input and answers "ok": self.pointer, named self.pointer_name in errors."""

    pointer_name = "the virtual pointer"

    def command(self, line):
        self.pointer.stdin.write(line + "\n")
        self.pointer.stdin.flush()
        check(self.pointer.stdout.readline().strip() == "ok", "%s did not answer %s" % (self.pointer_name, line))

    def point(self, x, y):
        self.command("move %d %d %d %d" % (SCREEN_WIDTH, SCREEN_HEIGHT, x, y))

    def point_and_click(self, x, y, button):
        self.point(x, y)
        time.sleep(0.2)  # let the host see the pointer arrive, as a hand would
        self.command("click " + ("right" if button == 3 else "left"))


class SwaySession(LinePointer):
    """A headless sway session with waybar (a StatusNotifier host on Wayland) and XWayland,
    run as an unprivileged user under its own session bus; the mouse is a virtual pointer."""

    def __init__(self, home, virtual_pointer, late=False):
        self.home = home
        self.late = late
        self.virtual_pointer_tool = virtual_pointer
        self.processes = []
        self.session = None
        self.pointer = None
        self.display = None
        self.lang = "C.UTF-8"  # the Xvfb desktop's, whose environment the session takes
        self.vars = {}

    def as_nobody(self, args):
        """sway refuses to run as root: as root, the session and its clients run as nobody."""
        if os.geteuid() != 0:
            return list(args)
        return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"] + list(args)

    def __enter__(self):
        check(self.virtual_pointer_tool and os.access(self.virtual_pointer_tool, os.X_OK),
              "no virtual pointer tool (pelivar_virtual_pointer)")
        os.makedirs(os.path.join(self.home, "config", "waybar"), exist_ok=True)
        with open(os.path.join(self.home, "sway.conf"), "w") as f:
            f.write(SWAY_CONFIG.format(width=SCREEN_WIDTH, height=SCREEN_HEIGHT, home=self.home))
        with open(os.path.join(self.home, "config", "waybar", "config"), "w") as f:
            f.write(WAYBAR_CONFIG)
        with open(os.path.join(self.home, "config", "waybar", "style.css"), "w") as f:
            f.write(WAYBAR_STYLE)
        if os.geteuid() == 0:  # the files go to the user the session runs as
            for folder, _, files in os.walk(self.home):
                os.chown(folder, NOBODY, NOBODY)
                for name in files:
                    os.chown(os.path.join(folder, name), NOBODY, NOBODY)
        env = self.env()
        del env["DISPLAY"]  # XWayland's comes with the session
        env.update({"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman",
                    "WLR_HEADLESS_OUTPUTS": "1"})
        log = open(os.path.join(self.home, "sway.log"), "w")
        self.session = subprocess.Popen(
            self.as_nobody(["dbus-run-session", "--", "sway", "-c", os.path.join(self.home, "sway.conf")]),
            env=env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.vars = wait_for("the sway session", self.session_vars)
        if not self.late:
            self.start_host()
        self.pointer = subprocess.Popen(self.as_nobody([self.virtual_pointer_tool]), env=self.env(),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        return self

    def start_host(self):
        self.run("swaymsg", "exec", WAYBAR_COMMAND.format(home=self.home))
        wait_for("waybar's tray", lambda: bus_owner_pid(self.run, "org.kde.StatusNotifierWatcher"))

    def session_vars(self):
        if self.session.poll() is not None:
            with open(os.path.join(self.home, "sway.log")) as f:
                raise Failure("sway ended: " + f.read()[-2000:])
        path = os.path.join(self.home, "session.env")
        if not os.path.exists(path):
            return None
        with open(path) as f:
            values = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        wanted = ("WAYLAND_DISPLAY", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SWAYSOCK")
        return {name: values[name] for name in wanted} if all(name in values for name in wanted) else None

    def __exit__(self, *exc):
        if self.pointer:
            self.pointer.stdin.close()
            self.pointer.wait(timeout=tray_e2e.WAIT)
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                process.wait(timeout=tray_e2e.WAIT)
        if self.session:
            helpers = [bus_owner_pid(self.run, "org.a11y.Bus")] if self.vars else []
            if self.vars:
                self.run("swaymsg", "exit")
            try:
                self.session.wait(timeout=tray_e2e.WAIT)
            except subprocess.TimeoutExpired:
                self.session.terminate()
                self.session.wait()
            for pid in helpers:
                if pid:
                    end_pid(pid)
        return False

    def env(self):
        # The folders and sanitizer settings of the Xvfb desktop, the session's displays and bus.
        env = Desktop.env(self)
        env["NO_AT_BRIDGE"] = "1"
        env.update(self.vars)
        return env

    def run(self, *args):
        return subprocess.run(self.as_nobody(args), env=self.env(), capture_output=True, text=True,
                              timeout=tray_e2e.WAIT)

    # The X tools look at XWayland, where the program's windows are.
    x = run

    def start_program(self, program):
        log = open(os.path.join(self.home, "program.log"), "w")
        process = subprocess.Popen(self.as_nobody([program]), env=self.env(), stdout=log, stderr=subprocess.STDOUT)
        log.close()
        process.log = os.path.join(self.home, "program.log")
        self.processes.append(process)
        return process

    def screenshot(self, path):
        inside = os.path.join(self.home, "shot.png")
        result = self.run("grim", inside)
        check(result.returncode == 0, "grim failed: " + result.stderr)
        shutil.copyfile(inside, path)

    # The program's windows, on XWayland.
    windows_of = Desktop.windows_of
    info = Desktop.info
    new_windows = Desktop.new_windows


# --- what a person sees on a screenshot --------------------------------------------------

def box_of(session, path, crop, colour, fuzz):
    """The bounding box (left, top, width, height) of the pixels near a colour inside crop, or None."""
    result = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % crop, "+repage", "-fuzz", fuzz,
                             "-fill", "black", "+opaque", colour, "-format", "%@", "info:"],
                            capture_output=True, text=True, timeout=tray_e2e.WAIT)
    match = re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", result.stdout.strip())
    if not match:
        return None
    width, height, left, top = (int(v) for v in match.groups())
    if width <= 1 or height <= 1:
        return None
    return crop[2] + left, crop[3] + top, width, height


def find_icon(session, artefacts):
    """The program's icon on the panel along the bottom edge, found by its gold coin."""
    shot = os.path.join(artefacts, "tray.png")
    session.screenshot(shot)
    return box_of(session, shot, (SCREEN_WIDTH, 60, 0, SCREEN_HEIGHT - 60), ICON_GOLD, "18%")


def find_menu(session, path):
    """The host's menu: the one white box on the screen, the pointer (white on some
    screenshots) parked in the top left corner, outside the area looked at."""
    box = box_of(session, path, (SCREEN_WIDTH - PARKED, SCREEN_HEIGHT - PARKED, PARKED, PARKED), "white", "2%")
    if box and 50 <= box[2] <= 400 and 60 <= box[3] <= 400:
        return box
    return None


def distance(point, box):
    x, y = point
    dx = max(box["left"] - x, 0, x - (box["left"] + box["width"]))
    dy = max(box["top"] - y, 0, y - (box["top"] + box["height"]))
    return (dx * dx + dy * dy) ** 0.5


# --- the case, the same on every host ----------------------------------------------------

def run_host(session, args, folder, server):
    os.makedirs(args.artefacts, exist_ok=True)
    program = session.start_program(args.program)
    if session.late:
        # Started before any tray, as with the desktop session: the tray that comes later gets the icon.
        wait_for("the program to find no tray", lambda: "no system tray found" in open(program.log).read())
        session.start_host()

    def icon_shown():
        if program.poll() is not None:
            raise Failure("the program ended: " + finish_output(program))
        return find_icon(session, args.artefacts)
    left, top, width, height = wait_for("the icon in the status tray", icon_shown)
    click = (left + width // 2, top + height // 2)
    check(server.requests() == 0, "the program fetched before any click")
    item = "org.kde.StatusNotifierItem-%d-1" % program.pid
    check(bus_owner_pid(session.x, item) == program.pid, "the icon is not the program's own StatusNotifier item")

    # Right click on a new day: the host's opening of the menu runs the refresh check, which
    # fetches from a bank answering 2 s late. The menu opens at once with the stored rates and
    # is still open 3 s after the click, in its place, wholly on the screen; its rows of rates
    # change in place (the same shape).
    today = time.strftime("%Y-%m-%d")
    server.serve_body(tray_e2e.RATES_DOCUMENT.replace("2099-12-31", today).replace("4.9771", "5.0960"), after=2)
    session.point_and_click(click[0], click[1], 3)
    clicked = time.monotonic()
    session.point(0, 0)
    menu_shot = os.path.join(args.artefacts, "menu-%s.png" % args.host)

    def menu_shown():
        session.screenshot(menu_shot)
        return find_menu(session, menu_shot)
    menu = wait_for("the program's menu", menu_shown, interval=0.2)
    step("menu at %r" % (menu,))
    shutil.copy(menu_shot, os.path.join(args.artefacts, "menu-%s-opened.png" % args.host))
    wait_for("the fetch the opening runs", lambda: server.requests() >= 1)
    wait_for("the fetched document stored", lambda: tray_e2e.stored_date(folder) == today, timeout=10)
    check(server.requests() == 1, "requests after the right click: %d" % server.requests())
    time.sleep(max(0.0, clicked + 3 - time.monotonic()))
    after = menu_shown()
    shutil.copy(menu_shot, os.path.join(args.artefacts, "menu-%s-after-fetch.png" % args.host))
    check(after, "the menu closed when the fetch ended")
    check(after[0] + after[2] <= SCREEN_WIDTH and after[1] + after[3] <= SCREEN_HEIGHT,
          "the menu left the screen: %r" % (after,))
    check(abs(after[1] - menu[1]) <= 2 and abs(after[3] - menu[3]) <= 2,
          "the open menu moved or changed its height: %r, then %r" % (menu, after))
    session.point_and_click(PARKED // 2, PARKED // 2, 1)  # a click elsewhere closes the menu
    wait_for("the menu to close", lambda: not menu_shown(), interval=0.2)

    # Left click: the pop-up, wholly on the screen, next to the icon, never focused.
    session.point_and_click(click[0], click[1], 1)
    popup, info = wait_for("the pop-up", lambda: session.new_windows(program.pid, set()))[0]
    step("pop-up at %d,%d, %dx%d; click at %d,%d" % (info["left"], info["top"], info["width"], info["height"],
                                                     click[0], click[1]))
    shot = os.path.join(args.artefacts, "popup-%s.png" % args.host)
    session.screenshot(shot)
    check(info["left"] >= 0 and info["top"] >= 0 and info["left"] + info["width"] <= SCREEN_WIDTH
          and info["top"] + info["height"] <= SCREEN_HEIGHT, "the pop-up is not wholly on the screen: %r" % info)
    check(distance(click, info) <= NEAR, "the pop-up is %.0f px from the click: %r" % (distance(click, info), info))
    check(info["override"], "the pop-up is a managed window: %r" % info)
    check(session.x("xdotool", "getwindowfocus").stdout.strip() != str(popup), "the pop-up took the focus")
    tray_e2e.check_maroon(session, shot, info)

    # The hold and the slide, then it is gone.
    tray_e2e.watch_slide(session, popup, info)

    # Right click again: the stored document is today's, nothing is fetched; Exit is the
    # menu's last item.
    session.point_and_click(click[0], click[1], 3)
    session.point(0, 0)
    menu = wait_for("the program's menu again", menu_shown, interval=0.2)
    check(server.requests() == 1, "requests after the second right click: %d" % server.requests())
    settings = os.path.join(folder, "exval.ini")
    os.remove(settings)  # Exit must write it again
    # Exit is the last row, about 25 px high above the menu's bottom padding.
    session.point_and_click(menu[0] + menu[2] // 2, menu[1] + menu[3] - 16, 1)
    try:
        program.wait(timeout=tray_e2e.WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after Exit in the host's menu")
    check(program.returncode == 0, "after Exit: " + finish_output(program))
    values = read_settings(folder)
    check(values.get("currency") == "EUR,USD" and values.get("refreshtime") == "00:00:00",
          "exval.ini after Exit: %r" % values)

    # A first start, nothing stored: its first right click opens the menu at once, and the
    # first rates, two rows more, do not move or grow it while it is open.
    os.remove(os.path.join(folder, "exrate.xml"))
    server.serve_body(tray_e2e.RATES_DOCUMENT.replace("2099-12-31", today), after=2)
    program = session.start_program(args.program)
    wait_for("the icon again", icon_shown)
    session.point_and_click(click[0], click[1], 3)
    clicked = time.monotonic()
    session.point(0, 0)
    menu = wait_for("a first start's menu", menu_shown, interval=0.2)
    shutil.copy(menu_shot, os.path.join(args.artefacts, "menu-%s-first-start.png" % args.host))
    rates = os.path.join(folder, "exrate.xml")
    wait_for("the first document stored", lambda: os.path.exists(rates) and tray_e2e.stored_date(folder) == today,
             timeout=10)
    time.sleep(max(0.0, clicked + 3 - time.monotonic()))
    after = menu_shown()
    check(after and abs(after[1] - menu[1]) <= 2 and abs(after[3] - menu[3]) <= 2,
          "the first start's open menu closed, moved or grew: %r, then %r" % (menu, after))
    session.point_and_click(PARKED // 2, PARKED // 2, 1)  # a click elsewhere closes the menu
    wait_for("the menu to close", lambda: not menu_shown(), interval=0.2)
    program.terminate()
    program.wait(timeout=tray_e2e.WAIT)


def menu_rows(session, item):
    """The rows of the program's menu as a StatusNotifier host reads them over D-Bus
    (com.canonical.dbusmenu on the item's /MenuBar): AboutToShow, as a host says before it opens
    the menu, then the labels of GetLayout's rows in order, each access key written "_"; a
    separator has no label."""
    def call(*arguments):
        result = session.x("dbus-send", "--session", "--print-reply", "--dest=" + item, "/MenuBar",
                           *arguments)
        check(result.returncode == 0, "%s: %s" % (arguments[0], result.stderr))
        return result.stdout
    call("com.canonical.dbusmenu.AboutToShow", "int32:0")
    layout = call("com.canonical.dbusmenu.GetLayout", "int32:0", "int32:-1", "array:string:label")
    return re.findall(r'string "label"\s+variant\s+string "([^"\n]*)"', layout)


def dbusmenu_label(caption):
    """A menu caption as dbusmenu writes it: "&" before the access key becomes "_", "_" is doubled."""
    return re.sub(r"&(.)|_", lambda m: "__" if m.group(0) == "_" else ("&" if m.group(1) == "&" else "_" + m.group(1)),
                  caption)


# The menu as English users have it: the stored fixing's rows as the bank wrote them, then the
# commands (prepare_home's document and currencies).
COMMANDS = ["&Refresh", "&History", "&Invoice rate...", "&Options", "&About", "&Exit"]
ENGLISH_MENU = ["Exchange rates (RON):", "   1 EUR= 4.9771", "   1 USD= 4.6011", "Date: 2099-12-31",
                "_Refresh", "_History", "_Invoice rate...", "_Options", "_About", "_Exit"]


def host_xfce_languages(args, home):
    """The menu's rows in the user's language, read over D-Bus as the host reads them: Romanian
    under ro_RO.UTF-8, LANGUAGE=ro or the settings file's language=ro (the commands exactly as the
    catalogue writes them, the rates with their currencies), and today's English, byte for byte,
    under LC_ALL=C, en_US.UTF-8 and language=en."""
    folder = prepare_home(home)  # a stored document from the future: nothing is due
    settings = os.path.join(folder, "exval.ini")
    romanian = Translations(tray_e2e.CATALOGUE)
    # What the user sets, the language key in exval.ini (None: none), Romanian or not.
    runs = [("ro_RO.UTF-8", {"LANG": "ro_RO.UTF-8"}, None, True),
            ("LC_ALL=C", {"LC_ALL": "C"}, None, False),
            ("en_US.UTF-8", {"LANG": "en_US.UTF-8"}, None, False),
            ("LANGUAGE=ro:en under en_US.UTF-8", {"LANG": "en_US.UTF-8", "LANGUAGE": "ro:en"}, None, True),
            ("language=ro under C.UTF-8", {}, "ro", True),
            ("language=en under ro_RO.UTF-8", {"LANG": "ro_RO.UTF-8"}, "en", False)]
    os.makedirs(args.artefacts, exist_ok=True)
    with tray_e2e.RatesServer(args.rates_url) as server, XfcePanel(home) as session:
        shot_taken = False
        for name, variables, key, in_romanian in runs:
            with open(settings, "w") as f:
                f.write(tray_e2e.SETTINGS + ("language=%s\n" % key if key else ""))
            program = session.start([args.program], dict(session.env(), **variables))
            item = "org.kde.StatusNotifierItem-%d-1" % program.pid
            wait_for("the item under %s" % name, lambda: bus_owner_pid(session.x, item) == program.pid)
            rows = wait_for("the menu's rows under %s" % name, lambda: menu_rows(session, item))
            step("rows under %s: %r" % (name, rows))
            if in_romanian:
                check(rows[-len(COMMANDS):] == [dbusmenu_label(romanian[c]) for c in COMMANDS],
                      "the commands under %s: %r" % (name, rows))
                rates = rows[:-len(COMMANDS)]
                for currency in ("EUR", "USD"):
                    check(any(currency in row and re.search(r"[0-9]", row) for row in rates),
                          "no row with the rate of %s under %s: %r" % (currency, name, rows))
                check(not any("HUF" in row for row in rates), "a currency not chosen under %s: %r" % (name, rows))
            else:
                check(rows == ENGLISH_MENU, "the menu under %s: %r, not %r" % (name, rows, ENGLISH_MENU))
            if in_romanian and not shot_taken:
                # What a person sees: the host's menu, opened with a right click.
                left, top, width, height = wait_for("the icon under %s" % name,
                                                    lambda: find_icon(session, args.artefacts))
                session.point_and_click(left + width // 2, top + height // 2, 3)
                session.point(0, 0)
                shot = os.path.join(args.artefacts, "menu-xfce4-panel-languages.png")

                def menu_shown():
                    session.screenshot(shot)
                    return find_menu(session, shot)
                wait_for("the menu under %s" % name, menu_shown, interval=0.2)
                shutil.copy(shot, os.path.join(args.artefacts, "menu-xfce4-panel-ro.png"))
                session.point_and_click(PARKED // 2, PARKED // 2, 1)
                wait_for("the menu to close", lambda: not menu_shown(), interval=0.2)
                shot_taken = True
            program.terminate()
            program.wait(timeout=tray_e2e.WAIT)
        check(server.requests() == 0, "the program fetched: %d requests" % server.requests())


def prepare_stale_home(home):
    """A stored document from long ago and a refresh time already past: the first click fetches."""
    return prepare_home(home, tray_e2e.RATES_DOCUMENT.replace("2099-12-31", "2001-01-02"),
                        tray_e2e.SETTINGS.replace("23:59:59", "00:00:00"))


def host_xfce(args, home, late=False):
    folder = prepare_stale_home(home)
    with tray_e2e.RatesServer(args.rates_url) as server, XfcePanel(home, late) as session:
        run_host(session, args, folder, server)


def host_sway(args, home, late=False):
    folder = prepare_stale_home(home)
    with tray_e2e.RatesServer(args.rates_url) as server, SwaySession(home, args.virtual_pointer, late) as session:
        run_host(session, args, folder, server)


# Each StatusNotifier host and the tools it needs.
XFCE_TOOLS = ("Xvfb", "xfce4-panel", "dbus-daemon", "dbus-send", "xdotool", "xwininfo", "import", "convert")
SWAY_TOOLS = ("sway", "waybar", "Xwayland", "grim", "dbus-run-session", "dbus-send", "setpriv", "xdotool",
              "xwininfo", "convert")
HOSTS = {
    "xfce4-panel": (host_xfce, XFCE_TOOLS),
    "xfce4-panel-languages": (host_xfce_languages, XFCE_TOOLS),
    "sway": (host_sway, SWAY_TOOLS),
    # waybar docks no XEmbed icons: a program started before it must still reach it.
    "sway-late-tray": (lambda args, home: host_sway(args, home, late=True), SWAY_TOOLS),
}


def main():
    return tray_e2e.host_main(__doc__, HOSTS, "--virtual-pointer", "host", ("program.log", "sway.log", "waybar.log"))


if __name__ == "__main__":
    sys.exit(main())
