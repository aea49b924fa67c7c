#!/usr/bin/env python3
"""The tray program end to end on the two large desktops, headless, each with a private
session bus and a private system bus: GNOME Shell with its AppIndicator extension, and KDE
Plasma on a virtual KWin. The program runs on the desktop's XWayland, as it does there.

    desktop_e2e.py --program build/bin/pelivar --artefacts DIR [--fake-input TOOL] --rates-url URL DESKTOP

DESKTOP is one of the names in DESKTOPS.

GNOME: the extension opens an item's menu on a single left click and asks for the pop-up
(Activate) on a double click, so the menu starts with the rates. Every start shows the icon,
one click shows the rates as the host draws them, a double click the pop-up next to the icon,
and the menu's Exit ends the program.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import time

import tray_e2e
from tray_e2e import Desktop, Failure, check, finish_output, read_settings, step, wait_for
from status_tray_e2e import box_of, distance, prepare_stale_home, LinePointer, ICON_GOLD, NEAR

SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768
STARTS = 5
PLASMA_PANEL = 44  # the default panel's height
PLASMA_LAST_ROW = 16  # from the menu's bottom edge to the middle of its last row  # the extension dropped the item on about two starts in five

# A system bus that only passes messages: nothing is started on demand, so the desktop's
# wishes (login1, PolicyKit, GeoClue) fail at once instead of through a launch helper.
SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={path}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
"""

# Clicks through a Clutter virtual pointer, in the shell itself.
GNOME_CLICK = """(function (x, y, button, count) {
    const Clutter = imports.gi.Clutter;
    if (!global._pelivarPointer)
        global._pelivarPointer = Clutter.get_default_backend().get_default_seat()
            .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
    const pointer = global._pelivarPointer;
    let time = imports.gi.GLib.get_monotonic_time();
    pointer.notify_absolute_motion(time, x, y);
    for (let i = 0; i < count; i++) {
        pointer.notify_button(time += 20000, button, Clutter.ButtonState.PRESSED);
        pointer.notify_button(time += 20000, button, Clutter.ButtonState.RELEASED);
    }
    return true;
})(%d, %d, %d, %d)"""

# The AppIndicator items in the top bar: where each is, and the rows of its menu as drawn. A
# menu opens with a short slide (150 ms), during which the shell drops the pointer's events on
# it, clicks too: "settled" once the slide is over and the menu takes clicks.
GNOME_INDICATORS = """Object.entries(Main.panel.statusArea)
    .filter(([name]) => name.startsWith('appindicator-'))
    .map(([name, item]) => {
        const [left, top] = item.get_transformed_position();
        const [width, height] = item.get_transformed_size();
        return {
            name, box: [left, top, width, height], open: item.menu.isOpen,
            settled: item.menu.isOpen && !item.menu._boxPointer._muteInput,
            rows: item.menu._getMenuItems().map(row => {
                const [x, y] = row.get_transformed_position();
                const [w, h] = row.get_transformed_size();
                return {text: row.label ? row.label.text : '', choosable: row.reactive,
                        separator: row instanceof imports.ui.popupMenu.PopupSeparatorMenuItem, box: [x, y, w, h]};
            }),
        };
    })"""


def run_quiet(args, env):
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=tray_e2e.WAIT)


def start_bus(args, env):
    started = run_quiet(["dbus-daemon", "--fork", "--print-pid=1"] + args, env)
    check(started.returncode == 0, "a bus did not start: " + started.stderr)
    return int(started.stdout.split()[0])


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
    try:
        os.kill(pid, 9)
    except ProcessLookupError:
        pass


def processes_on_bus(address):
    """Processes started by the desktop's session bus (or by the session) that outlived it."""
    found = []
    marker = ("DBUS_SESSION_BUS_ADDRESS=" + address).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if marker in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            continue
    return found


class Session(Desktop):
    """What both desktops share: the folders, the two buses, the program's start and the X
    tools on XWayland. Subclasses start the desktop itself."""

    def __init__(self, home):
        super().__init__(home)
        self.bus = "unix:path=" + os.path.join(home, "bus")
        self.system_bus = "unix:path=" + os.path.join(home, "system-bus")
        self.vars = {}
        self.bus_pids = []

    def __enter__(self):
        os.makedirs(os.path.join(self.home, "runtime"), mode=0o700, exist_ok=True)
        config = os.path.join(self.home, "system-bus.conf")
        with open(config, "w") as f:
            f.write(SYSTEM_BUS_CONFIG.format(path=os.path.join(self.home, "system-bus")))
        # A desktop that fails to come up is ended like one that ran.
        try:
            self.bus_pids.append(start_bus(["--config-file=" + config], self.base_env()))
            self.bus_pids.append(start_bus(["--session", "--address=" + self.bus], self.base_env()))
            self.start_desktop()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def start_desktop(self):
        pass

    def __exit__(self, *exc):
        super().__exit__(*exc)
        for pid in processes_on_bus(self.bus):
            end_pid(pid)
        for pid in self.bus_pids:
            end_pid(pid)
        return False

    def base_env(self):
        env = Desktop.env(self)
        del env["DISPLAY"]
        env.update({"DBUS_SESSION_BUS_ADDRESS": self.bus, "DBUS_SYSTEM_BUS_ADDRESS": self.system_bus,
                    "NO_AT_BRIDGE": "1"})
        return env

    def env(self):
        env = self.base_env()
        env.update(self.vars)
        return env

    def start_program(self, program):
        return self.start([program], self.env())

    def call(self, *args):
        return run_quiet(["gdbus", "call", "--session"] + list(args), self.env())

    def watcher_has_host(self):
        answer = self.call("--dest", "org.kde.StatusNotifierWatcher", "--object-path", "/StatusNotifierWatcher",
                           "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                           "IsStatusNotifierHostRegistered")
        return answer.returncode == 0 and "true" in answer.stdout

    def item_owner(self, program):
        """The program's item as the bus knows it: the unique name holding its well-known name."""
        answer = self.call("--dest", "org.freedesktop.DBus", "--object-path", "/",
                           "--method", "org.freedesktop.DBus.GetNameOwner",
                           "org.kde.StatusNotifierItem-%d-1" % program.pid)
        return answer.stdout.strip("()',\n ") if answer.returncode == 0 else None


class GnomeShell(Session):
    """GNOME Shell 43 headless on a 1024x768 virtual monitor, the AppIndicator extension on
    (off, as Debian's GNOME comes, where appindicator is false)."""

    appindicator = True

    def start_desktop(self):
        # Xwayland puts its socket there; a server started earlier may have left it closed to others.
        x11 = "/tmp/.X11-unix"
        if os.geteuid() == 0 and os.path.isdir(x11) and (os.stat(x11).st_mode & 0o1777) != 0o1777:
            os.chmod(x11, 0o1777)
        env = self.base_env()
        env["GSETTINGS_BACKEND"] = "keyfile"
        extensions = "['ubuntu-appindicators@ubuntu.com']" if self.appindicator else "@as []"
        for key, value in (("enabled-extensions", extensions),
                           ("disable-user-extensions", "false"),
                           ("welcome-dialog-last-shown-version", "'999'")):
            result = run_quiet(["gsettings", "set", "org.gnome.shell", key, value], env)
            check(result.returncode == 0, "gsettings: " + result.stderr)
        log = open(os.path.join(self.home, "shell.log"), "w")
        self.shell = subprocess.Popen(["gnome-shell", "--headless", "--virtual-monitor", "%dx%d" % (SCREEN_WIDTH,
                                       SCREEN_HEIGHT), "--unsafe-mode"], env=env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.processes.append(self.shell)
        self.vars["GSETTINGS_BACKEND"] = "keyfile"
        if self.appindicator:
            wait_for("the extension's StatusNotifier host", self.host_ready, timeout=60, interval=0.2)
        else:
            wait_for("the shell", self.shell_ready, timeout=60, interval=0.2)
        # The shell starts in the overview; the desktop is what a user sees after it.
        # Once the start-up animation (which opens it) is over; asked again until it is closed.
        wait_for("the overview to close", lambda: self.eval(
            "Main.layoutManager._startingUp ? null : "
            "(Main.overview.hide(), Main.overview.visible || Main.overview.animationInProgress)") is False,
                 interval=0.2)
        display = self.eval("['DISPLAY', 'XAUTHORITY', 'WAYLAND_DISPLAY'].map(name => GLib.getenv(name))")
        self.display = display[0]
        self.vars.update({"DISPLAY": display[0], "XAUTHORITY": display[1], "WAYLAND_DISPLAY": display[2]})

    def shell_ready(self):
        if self.shell.poll() is not None:
            with open(os.path.join(self.home, "shell.log")) as f:
                raise Failure("gnome-shell ended: " + f.read()[-3000:])
        try:
            return self.eval("Main.layoutManager !== undefined") is True
        except Failure:
            return False

    def windows_titled(self, title):
        """The shown windows with that title, as their frames [x, y, width, height]."""
        return self.eval("global.get_window_actors().map(a => a.meta_window)"
                         ".filter(w => w.get_title() === %s && w.showing_on_its_workspace())"
                         ".map(w => { const r = w.get_frame_rect(); return [r.x, r.y, r.width, r.height]; })"
                         % json.dumps(title))

    def close_windows_titled(self, title):
        self.eval("global.get_window_actors().map(a => a.meta_window).filter(w => w.get_title() === %s)"
                  ".forEach(w => w.delete(global.get_current_time()))" % json.dumps(title))

    def host_ready(self):
        if self.shell.poll() is not None:
            with open(os.path.join(self.home, "shell.log")) as f:
                raise Failure("gnome-shell ended: " + f.read()[-3000:])
        return self.watcher_has_host()

    def eval(self, script):
        """The script's value, which the shell hands back as JSON in a GVariant string."""
        answer = self.call("--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell",
                           "--method", "org.gnome.Shell.Eval", script)
        check(answer.returncode == 0 and answer.stdout.startswith("(true,"),
              "org.gnome.Shell.Eval failed: %s %s" % (answer.stdout, answer.stderr))
        text = answer.stdout.strip()[len("(true, "):-1]
        text = re.sub(r"\\(.)", r"\1", text[1:-1])
        return json.loads(text) if text else None

    def indicators(self):
        return self.eval(GNOME_INDICATORS)

    def click(self, x, y, button=1, count=1):
        self.eval(GNOME_CLICK % (x, y, button, count))

    def screenshot(self, path):
        answer = self.call("--dest", "org.gnome.Shell.Screenshot", "--object-path", "/org/gnome/Shell/Screenshot",
                           "--method", "org.gnome.Shell.Screenshot.Screenshot", "false", "false", path)
        check(answer.returncode == 0 and "true" in answer.stdout, "no screenshot: " + answer.stdout + answer.stderr)


def check_exit_wrote_settings(program, folder, menu_name):
    """Exit was chosen in the host's menu: the program ends cleanly and writes its settings."""
    try:
        program.wait(timeout=tray_e2e.WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after Exit in " + menu_name)
    check(program.returncode == 0, "after Exit: " + finish_output(program))
    values = read_settings(folder)
    check(values.get("currency") == "EUR,USD", "exval.ini after Exit: %r" % values)


def gnome_icon(session, program, artefacts, shot_name):
    """The program's one indicator in the top bar, once it is drawn: its box."""
    shot = os.path.join(artefacts, shot_name)

    def shown():
        if program.poll() is not None:
            raise Failure("the program ended: " + finish_output(program))
        found = session.indicators()
        # Not yet placed: the shell reports no position (NaN, null in JSON) until it lays the bar out.
        if len(found) != 1 or None in found[0]["box"] or found[0]["box"][2] < 1:
            return None
        left, top, width, height = (int(v) for v in found[0]["box"])
        session.screenshot(shot)
        # Drawn, not only listed: the icon's gold coin inside the item's box.
        return box_of(session, shot, (width, height, left, top), ICON_GOLD, "18%") and (left, top, width, height)
    return wait_for("the icon in the top bar", shown, interval=0.2)


def gnome_menu(session, open_state=True):
    """The item, once its menu is open where it stays and takes clicks (or once it is closed)."""
    found = session.indicators()
    if not found or found[0]["open"] != open_state or (open_state and not found[0]["settled"]):
        return None
    return found[0]


def desktop_gnome(args, home):
    folder = prepare_stale_home(home)
    os.makedirs(args.artefacts, exist_ok=True)
    with tray_e2e.RatesServer(args.rates_url) as server, GnomeShell(home) as session:
        # Every start shows the icon: started and ended again in the same session.
        for start in range(1, STARTS):
            program = session.start_program(args.program)
            gnome_icon(session, program, args.artefacts, "gnome-start.png")
            check(session.item_owner(program), "the program holds no StatusNotifierItem name")
            program.terminate()
            program.wait(timeout=tray_e2e.WAIT)
            session.processes.remove(program)
            wait_for("the icon to go after start %d" % start, lambda: not session.indicators(), interval=0.2)
        check(server.requests() == 0, "the program fetched before any click")

        program = session.start_program(args.program)
        left, top, width, height = gnome_icon(session, program, args.artefacts, "gnome-tray.png")
        click = (left + width // 2, top + height // 2)

        # One left click on a new day: the menu, the refresh check first, and the rates of the
        # fetched document at its top, which the bank sends 2 s late; the shell changes the rows
        # in place, and they are rows a person can choose (each copies its rate).
        today = time.strftime("%Y-%m-%d")
        server.serve_body(tray_e2e.RATES_DOCUMENT.replace("2099-12-31", today).replace("4.9771", "5.0960"), after=2)
        session.click(*click)
        clicked = time.monotonic()

        # The rates arrive while the menu is open: rows the shell has just made are laid out a
        # moment later.
        def menu_with_todays_rates():
            menu = gnome_menu(session)
            laid_out = menu and all(None not in row["box"] for row in menu["rows"])
            return menu if laid_out and any(row["text"] == "Date: " + today for row in menu["rows"]) else None
        menu = wait_for("the menu with today's rates", menu_with_todays_rates, interval=0.2)
        time.sleep(max(0.0, clicked + 3 - time.monotonic()))
        menu = menu_with_todays_rates()
        check(menu, "the menu closed after the fetch")
        shot = os.path.join(args.artefacts, "menu-gnome.png")
        session.screenshot(shot)
        rows = [row["text"] if not row["separator"] else "-" for row in menu["rows"]]
        step("menu rows: %r" % rows)
        check(server.requests() == 1, "requests after the click: %d" % server.requests())
        commands = ["Refresh", "History", "Invoice rate...", "Options", "About", "Exit"]
        check(rows[0] == "Exchange rates (RON):" and rows[-7:] == ["-"] + commands, "menu rows: %r" % rows)
        rates = menu["rows"][1:-7]
        check(any(row["text"].strip().startswith("1 EUR= ") for row in rates)
              and any(row["text"].strip().startswith("1 USD= ") for row in rates), "no rates in the menu: %r" % rows)
        check(all(row["choosable"] for row in rates), "a row of the rates cannot be chosen: %r" % menu["rows"])
        for row in menu["rows"]:
            x, y, w, h = row["box"]
            check(x >= 0 and y >= 0 and x + w <= SCREEN_WIDTH and y + h <= SCREEN_HEIGHT, "a row is off the screen: %r"
                  % row)
        session.click(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2)  # elsewhere: the menu closes
        wait_for("the menu to close", lambda: gnome_menu(session, open_state=False), interval=0.2)

        # A double click: the pop-up, next to the icon, wholly on the screen, never focused.
        session.click(click[0], click[1], count=2)
        popup, info = wait_for("the pop-up", lambda: session.new_windows(program.pid, set()))[0]
        step("pop-up at %d,%d, %dx%d; click at %d,%d" % (info["left"], info["top"], info["width"], info["height"],
                                                         click[0], click[1]))
        shot = os.path.join(args.artefacts, "popup-gnome.png")

        def drawn():
            session.screenshot(shot)
            try:
                return tray_e2e.check_maroon(session, shot, info)
            except Failure:
                return None
        wait_for("the pop-up drawn on the screen", drawn, interval=0.1)
        check(info["left"] >= 0 and info["top"] >= top + height and info["left"] + info["width"] <= SCREEN_WIDTH
              and info["top"] + info["height"] <= SCREEN_HEIGHT, "the pop-up is not wholly on the screen under the "
              "top bar: %r" % info)
        check(distance(click, info) <= NEAR, "the pop-up is %.0f px from the click: %r" % (distance(click, info), info))
        check(info["override"], "the pop-up is a managed window: %r" % info)
        check(not any(item["open"] for item in session.indicators()), "the double click opened the menu too")

        # The menu again: Exit, its last row, ends the program and saves the settings. The click
        # waits out the double-click time (400 ms), or the shell pairs it with the last one and
        # asks for the pop-up again.
        time.sleep(0.5)
        session.click(*click)
        menu = wait_for("the menu again", lambda: gnome_menu(session), interval=0.2)
        check(server.requests() == 1, "requests after the second click: %d" % server.requests())
        settings = os.path.join(folder, "exval.ini")
        os.remove(settings)
        x, y, w, h = menu["rows"][-1]["box"]
        check(menu["rows"][-1]["text"] == "Exit", "the last row: %r" % menu["rows"][-1])
        session.click(int(x + w // 2), int(y + h // 2))
        check_exit_wrote_settings(program, folder, "the shell's menu")
        wait_for("the icon to go after Exit", lambda: not session.indicators(), interval=0.2)

        # A first start, nothing stored: its first click opens the menu at once, which is still
        # open, its rows on the screen, 3 s later, after the first rates came.
        os.remove(os.path.join(folder, "exrate.xml"))
        server.serve_body(tray_e2e.RATES_DOCUMENT.replace("2099-12-31", today), after=2)
        program = session.start_program(args.program)
        left, top, width, height = gnome_icon(session, program, args.artefacts, "gnome-first-start.png")
        session.click(left + width // 2, top + height // 2)
        clicked = time.monotonic()
        wait_for("a first start's menu", lambda: gnome_menu(session), interval=0.2)
        rates = os.path.join(folder, "exrate.xml")
        wait_for("the first document stored", lambda: os.path.exists(rates) and tray_e2e.stored_date(folder) == today,
                 timeout=10)
        time.sleep(max(0.0, clicked + 3 - time.monotonic()))
        menu = gnome_menu(session)
        session.screenshot(os.path.join(args.artefacts, "menu-gnome-first-start.png"))
        check(menu, "the first start's menu closed when the fetch ended")
        for row in menu["rows"]:
            x, y, w, h = row["box"]
            check(None in row["box"] or (x >= 0 and y >= 0 and x + w <= SCREEN_WIDTH and y + h <= SCREEN_HEIGHT),
                  "a row of the first start's menu is off the screen: %r" % row)
        session.click(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2)  # elsewhere: the menu closes
        wait_for("the menu to close", lambda: gnome_menu(session, open_state=False), interval=0.2)
        program.terminate()
        program.wait(timeout=tray_e2e.WAIT)


# The notices in the shell's message tray: each source's notices, their titles and bodies; and
# the text the extension shows beside each AppIndicator item.
GNOME_NOTICES = """Main.messageTray.getSources().map(source => ({
    title: source.title,
    notices: source.notifications.map(n => ({title: n.title, body: n.bannerBodyText || '',
                                             actions: (n.actions || []).map(a => a.label)})),
}))"""
GNOME_LABELS = """Object.entries(Main.panel.statusArea)
    .filter(([name]) => name.startsWith('appindicator-'))
    .map(([name, item]) => item._label && item._label.visible ? item._label.text : null)"""

NOTICES_SETTINGS = tray_e2e.SETTINGS + "notify=on\ntopbar=EUR\n"
# The fixing told of last, older than the stored one: the start tells of the stored one.
NOTICES_MEMORY = "[notices]\nfixing=2026-12-11\nrates=EUR:1:5.0948;USD:1:4.3870\n"


def desktop_gnome_notices(args, home):
    """Notices on: the start tells of the stored fixing, newer than the one told of last, in
    the shell's banner and message tray; the rate stands beside the icon; opening the menu
    withdraws the notice."""
    document = tray_e2e.RATES_DOCUMENT.replace("2099-12-31", "2026-12-14")
    folder = tray_e2e.prepare_home(home, document, NOTICES_SETTINGS)
    with open(os.path.join(folder, "notices.ini"), "w") as f:
        f.write(NOTICES_MEMORY)
    os.makedirs(args.artefacts, exist_ok=True)
    with tray_e2e.RatesServer(args.rates_url) as server, GnomeShell(home) as session:
        program = session.start_program(args.program)

        def notice():
            found = [n for source in session.eval(GNOME_NOTICES) for n in source["notices"]
                     if n["title"] == "BNR rates of Mon 14 Dec 2026"]
            return found[0] if found else None
        try:
            told = wait_for("the notice in the message tray", notice, timeout=15, interval=0.2)
        except Failure:
            raise Failure("no notice; the message tray holds %r" % session.eval(GNOME_NOTICES))
        step("notice: %r" % told)
        # The shell's own banner may stand before it: the message list beside the clock shows it.
        session.eval("Main.panel.statusArea.dateMenu.menu.open(), true")
        wait_for("the message list", lambda: session.eval("Main.panel.statusArea.dateMenu.menu.isOpen"), interval=0.2)
        time.sleep(0.5)  # its opening slide
        session.screenshot(os.path.join(args.artefacts, "gnome-notice.png"))
        session.eval("Main.panel.statusArea.dateMenu.menu.close(), true")
        check(told["body"].startswith("EUR 4.9771 \u25bc -0.1177 (-2.31 %)"), "the notice's body: %r" % told)
        check("for invoices from 15 Dec" in told["body"], "the notice's body: %r" % told)
        check(told["actions"] == ["Show the rates"], "the notice's buttons: %r" % told)
        # The shell's own ("Screen Lock disabled") aside, one notice.
        ours = [n for source in session.eval(GNOME_NOTICES) if source["title"] != "System Information"
                for n in source["notices"]]
        check(len(ours) == 1, "more than one notice: %r" % ours)

        left, top, width, height = gnome_icon(session, program, args.artefacts, "gnome-label.png")
        wait_for("the rate beside the icon", lambda: session.eval(GNOME_LABELS) == ["EUR 4.9771"], interval=0.2)
        session.screenshot(os.path.join(args.artefacts, "gnome-label.png"))

        # The menu says what the notice said: opening it takes the notice back.
        session.click(left + width // 2, top + height // 2)
        wait_for("the menu", lambda: gnome_menu(session), interval=0.2)
        wait_for("the notice withdrawn", lambda: notice() is None, interval=0.2)
        session.click(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2)
        wait_for("the menu to close", lambda: gnome_menu(session, open_state=False), interval=0.2)
        check(server.requests() == 0, "the program fetched: %d requests" % server.requests())
        program.terminate()
        program.wait(timeout=tray_e2e.WAIT)


class Plasma(LinePointer, Session):
    """KDE Plasma 5.27: KWin on a virtual 1024x768 output with XWayland, kded5 with its
    StatusNotifier watcher, and plasmashell with its default panel along the bottom edge.
    KWin draws with QPainter here (no GPU), where its screenshot interface is not offered:
    plasmashell runs on XWayland, so that the panel and the menus it draws can be seen on
    screenshots of the X server. The mouse is KWin's fake input."""

    pointer_name = "KWin's fake input"

    def __init__(self, home, fake_input):
        super().__init__(home)
        self.fake_input_tool = fake_input
        self.pointer = None

    def __enter__(self):
        check(self.fake_input_tool and os.access(self.fake_input_tool, os.X_OK),
              "no fake input tool (pelivar_virtual_pointer)")
        return super().__enter__()

    def start_desktop(self):
        # The packaged binary carries a file capability this container refuses; a copy has none.
        kwin = os.path.join(self.home, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), kwin)
        os.chmod(kwin, 0o755)
        env = self.base_env()
        env.update({"KWIN_COMPOSE": "Q", "KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1", "XDG_SESSION_TYPE": "wayland"})
        log = open(os.path.join(self.home, "kwin.log"), "w")
        session_env = os.path.join(self.home, "session.env")
        self.kwin = subprocess.Popen([kwin, "--virtual", "--xwayland", "--width", str(SCREEN_WIDTH), "--height",
                                      str(SCREEN_HEIGHT), "--no-lockscreen", "--no-global-shortcuts",
                                      "sh -c 'env > %s'" % session_env], env=env, stdout=log,
                                     stderr=subprocess.STDOUT)
        log.close()
        self.processes.append(self.kwin)

        def session_vars():
            if self.kwin.poll() is not None:
                with open(os.path.join(self.home, "kwin.log")) as f:
                    raise Failure("kwin_wayland ended: " + f.read()[-3000:])
            if not os.path.exists(session_env):
                return None
            with open(session_env) as f:
                values = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
            return values if "DISPLAY" in values and "WAYLAND_DISPLAY" in values else None
        values = wait_for("KWin and its XWayland", session_vars)
        self.display = values["DISPLAY"]
        self.vars.update({"DISPLAY": values["DISPLAY"], "WAYLAND_DISPLAY": values["WAYLAND_DISPLAY"],
                          "XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true", "XDG_SESSION_TYPE": "wayland"})
        # Services the bus starts (kded5's helpers, plasmashell's) get the session's variables.
        shell_env = dict(self.vars, QT_QPA_PLATFORM="xcb", HOME=self.home,
                         XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                         XDG_RUNTIME_DIR=os.path.join(self.home, "runtime"))
        update = ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                  "org.freedesktop.DBus.UpdateActivationEnvironment",
                  "dict:string:string:" + ",".join("%s,%s" % item for item in shell_env.items())]
        check(run_quiet(update, self.env()).returncode == 0, "the bus took no environment")
        env = self.env()
        env.update(shell_env)
        for name, args in (("kded", ["kded5"]), ("plasmashell", ["plasmashell", "--no-respawn"])):
            log = open(os.path.join(self.home, name + ".log"), "w")
            self.processes.append(subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT))
            log.close()

        def watcher():
            loaded = self.call("--dest", "org.kde.kded5", "--object-path", "/kded", "--method",
                               "org.kde.kded5.loadModule", "statusnotifierwatcher")
            return loaded.returncode == 0 and "true" in loaded.stdout
        wait_for("kded5's StatusNotifier watcher", watcher, timeout=60, interval=0.2)
        wait_for("plasmashell's StatusNotifier host", self.watcher_has_host, timeout=60, interval=0.2)
        self.pointer = subprocess.Popen([self.fake_input_tool], env=self.env(), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)

    def __exit__(self, *exc):
        if self.pointer:
            self.pointer.stdin.close()
            self.pointer.wait(timeout=tray_e2e.WAIT)
        return super().__exit__(*exc)

    def screenshot(self, path):
        """The X server's screen, put together from its clients' windows: XWayland serves no
        root image, and KWin's frames around them hold none of their pixels."""
        tree = self.x("xwininfo", "-root", "-tree").stdout
        layers = []
        # xwininfo lists the top-most first; only windows of a program (with a class) are drawn.
        windows = re.findall(r"^\s+(0x[0-9a-f]+) .*\(\"[^\n]*\)\s+\d+x\d+", tree, re.M)
        for number, window in enumerate(reversed(windows)):
            info = self.info(int(window, 16))
            if not info or not info["viewable"] or info["width"] < 2 or info["height"] < 2:
                continue
            image = os.path.join(self.home, "window-%d.png" % number)
            if self.x("import", "-window", window, image).returncode == 0:
                layers += [image, "-geometry", "+%d+%d" % (info["left"], info["top"]), "-composite"]
        result = self.x("convert", "-size", "%dx%d" % (SCREEN_WIDTH, SCREEN_HEIGHT), "xc:black", *layers, path)
        check(result.returncode == 0, "no screenshot: " + result.stderr)

    def windows_of_class(self, name):
        return [int(w) for w in self.x("xdotool", "search", "--class", name).stdout.split()]


def desktop_plasma(args, home):
    folder = prepare_stale_home(home)
    os.makedirs(args.artefacts, exist_ok=True)
    with tray_e2e.RatesServer(args.rates_url) as server, Plasma(home, args.fake_input) as session:
        program = session.start_program(args.program)
        shot = os.path.join(args.artefacts, "tray-plasma.png")

        def icon_shown():
            if program.poll() is not None:
                raise Failure("the program ended: " + finish_output(program))
            session.screenshot(shot)
            return box_of(session, shot, (SCREEN_WIDTH, PLASMA_PANEL, 0, SCREEN_HEIGHT - PLASMA_PANEL), ICON_GOLD,
                          "18%")
        left, top, width, height = wait_for("the icon in the panel", icon_shown, interval=0.2)
        click = (left + width // 2, top + height // 2)
        check(server.requests() == 0, "the program fetched before any click")
        owner = session.item_owner(program)
        check(owner, "the program holds no StatusNotifierItem name")
        # The tooltip Plasma draws, as it reads it: the tip as its title, the stored rates below,
        # and since which fixing they are behind the bank's.
        answer = session.call("--dest", owner, "--object-path", "/StatusNotifierItem", "--method",
                              "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", "ToolTip")
        step("tooltip: %s" % answer.stdout.strip())
        for part in ("@a(iiay) [], 'pelivar', ", "BNR rates of Tue 2 Jan 2001\\nEUR 4.9771\\n", "for invoices from 3 Jan",
                     "Not up to date: the bank's fixing of Wed 3 Jan 2001 is not stored yet"):
            check(part in answer.stdout, "the tooltip lacks %r: %s %s" % (part, answer.stdout, answer.stderr))

        def plasma_menu():
            for window in session.windows_of_class("plasmashell"):
                found = session.info(window)
                if found and found["viewable"] and found["override"] and found["height"] > 8 * 20:
                    return window, found
            return None

        # A right click on a new day: plasmashell's menu, drawn from the program's D-Bus menu at
        # once; its opening runs the refresh check, which fetches from a bank answering 2 s late.
        # 3 s after the click the menu is still open, in its place and wholly on the screen, its
        # rate rows changed in place.
        today = time.strftime("%Y-%m-%d")
        server.serve_body(tray_e2e.RATES_DOCUMENT.replace("2099-12-31", today).replace("4.9771", "5.0960"), after=2)
        session.point_and_click(click[0], click[1], 3)
        clicked = time.monotonic()
        session.point(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2)
        _, opened = wait_for("plasmashell's menu", plasma_menu, interval=0.2)
        wait_for("the fetch the opening runs", lambda: server.requests() >= 1)
        wait_for("the fetched document stored", lambda: tray_e2e.stored_date(folder) == today, timeout=10)
        time.sleep(max(0.0, clicked + 3 - time.monotonic()))
        session.screenshot(os.path.join(args.artefacts, "menu-plasma-after-fetch.png"))
        shown = plasma_menu()
        check(shown, "the menu closed when the fetch ended")
        now = shown[1]
        check(now["top"] >= 0 and now["top"] + now["height"] <= SCREEN_HEIGHT and now["left"] >= 0
              and now["left"] + now["width"] <= SCREEN_WIDTH, "the menu left the screen: %r" % now)
        check((now["top"], now["height"]) == (opened["top"], opened["height"]),
              "the open menu moved or grew: %r, then %r" % (opened, now))
        session.point_and_click(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2, 1)  # elsewhere: the menu closes
        wait_for("the menu to close", lambda: not plasma_menu(), interval=0.2)

        # A left click: the pop-up next to the icon, above the panel, wholly on the screen.
        session.point_and_click(click[0], click[1], 1)
        session.point(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2)
        popup, info = wait_for("the pop-up", lambda: session.new_windows(program.pid, set()))[0]
        step("pop-up at %d,%d, %dx%d; click at %d,%d" % (info["left"], info["top"], info["width"], info["height"],
                                                         click[0], click[1]))
        check(info["left"] >= 0 and info["top"] >= 0 and info["left"] + info["width"] <= SCREEN_WIDTH
              and info["top"] + info["height"] <= SCREEN_HEIGHT - PLASMA_PANEL,
              "the pop-up is not wholly on the screen above the panel: %r" % info)
        check(distance(click, info) <= NEAR, "the pop-up is %.0f px from the click: %r" % (distance(click, info), info))
        check(info["override"], "the pop-up is a managed window: %r" % info)
        # Its own pixels first (quick), then the whole screen to look at, both within its hold.
        own = os.path.join(home, "popup.png")
        alone = dict(info, left=0, top=0)

        def drawn():
            session.x("import", "-window", str(popup), own)
            try:
                return os.path.exists(own) and tray_e2e.check_maroon(session, own, alone)
            except Failure:
                return None
        wait_for("the pop-up drawn", drawn, interval=0.1)
        session.screenshot(os.path.join(args.artefacts, "popup-plasma.png"))

        # The menu again, with today's rates; nothing more is fetched. Exit, its last row, ends
        # the program and saves the settings.
        session.point_and_click(click[0], click[1], 3)
        session.point(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2)
        menu, menu_info = wait_for("plasmashell's menu again", plasma_menu, interval=0.2)
        shot = os.path.join(args.artefacts, "menu-plasma.png")
        session.screenshot(shot)
        step("menu at %r" % (menu_info,))
        check(server.requests() == 1, "requests after the second right click: %d" % server.requests())
        settings = os.path.join(folder, "exval.ini")
        os.remove(settings)
        session.point_and_click(menu_info["left"] + menu_info["width"] // 2,
                                menu_info["top"] + menu_info["height"] - PLASMA_LAST_ROW, 1)
        check_exit_wrote_settings(program, folder, "plasmashell's menu")

        # A first start, nothing stored: the first right click opens the menu at once (the
        # no-data rows and the line saying that it fetches); the rates, two rows more, come 2 s
        # later and do not grow the open menu off the screen: it is as it opened 3 s after the click.
        os.remove(os.path.join(folder, "exrate.xml"))
        server.serve_body(tray_e2e.RATES_DOCUMENT.replace("2099-12-31", today), after=2)
        program = session.start_program(args.program)
        wait_for("the icon in the panel again", icon_shown, interval=0.2)
        session.point_and_click(click[0], click[1], 3)
        clicked = time.monotonic()
        session.point(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2)
        _, opened = wait_for("a first start's menu", plasma_menu, interval=0.2)
        session.screenshot(os.path.join(args.artefacts, "menu-plasma-first-start.png"))
        rates = os.path.join(folder, "exrate.xml")
        wait_for("the first document stored", lambda: os.path.exists(rates) and tray_e2e.stored_date(folder) == today,
                 timeout=10)
        time.sleep(max(0.0, clicked + 3 - time.monotonic()))
        session.screenshot(os.path.join(args.artefacts, "menu-plasma-first-start-fetched.png"))
        shown = plasma_menu()
        check(shown, "the first start's menu closed when the fetch ended")
        check((shown[1]["top"], shown[1]["height"]) == (opened["top"], opened["height"])
              and shown[1]["top"] + shown[1]["height"] <= SCREEN_HEIGHT,
              "the first start's open menu moved or grew: %r, then %r" % (opened, shown[1]))
        session.point_and_click(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2, 1)  # elsewhere: the menu closes
        wait_for("the menu to close", lambda: not plasma_menu(), interval=0.2)
        program.terminate()
        program.wait(timeout=tray_e2e.WAIT)


class BareGnomeShell(GnomeShell):
    appindicator = False


def desktop_gnome_ro(args, home):
    """GNOME with the extension and the program under ro_RO.UTF-8: the item's menu as the shell
    shows it, rates and commands in Romanian, and the pop-up, kept as screenshots."""
    text = tray_e2e.Translations(tray_e2e.CATALOGUE).get
    folder = tray_e2e.prepare_home(home)
    os.makedirs(args.artefacts, exist_ok=True)
    with GnomeShell(home) as session:
        session.vars["LANG"] = "ro_RO.UTF-8"
        program = session.start_program(args.program)
        left, top, width, height = gnome_icon(session, program, args.artefacts, "gnome-tray-ro.png")
        click = (left + width // 2, top + height // 2)
        session.click(*click)
        menu = wait_for("the menu", lambda: gnome_menu(session), interval=0.2)
        session.screenshot(os.path.join(args.artefacts, "menu-gnome-ro.png"))
        rows = [row["text"] if not row["separator"] else "-" for row in menu["rows"]]
        step("menu rows: %r" % rows)
        commands = [text(c).replace("&", "") for c in
                    ("&Refresh", "&History", "&Invoice rate...", "&Options", "&About", "&Exit")]
        expected = [text("Exchange rates (RON):"), "   1 EUR= 4,9771", "   1 USD= 4,6011", "Data: 31.12.2099"]
        check([r.rstrip() for r in rows[:4]] == [r.rstrip() for r in expected] and rows[-7:] == ["-"] + commands,
              "menu rows: %r" % rows)
        session.click(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2)
        wait_for("the menu to close", lambda: gnome_menu(session, open_state=False), interval=0.2)

        session.click(click[0], click[1], count=2)
        popup, info = wait_for("the pop-up", lambda: session.new_windows(program.pid, set()))[0]
        shot = os.path.join(args.artefacts, "popup-gnome-ro.png")

        def drawn():
            session.screenshot(shot)
            try:
                return tray_e2e.check_maroon(session, shot, info)
            except Failure:
                return None
        wait_for("the pop-up drawn on the screen", drawn, interval=0.1)
        check(read_settings(folder).get("currency") == "EUR,USD", "exval.ini changed")


def desktop_gnome_no_extension(args, home):
    """GNOME without the AppIndicator extension, as Debian installs it: no tray at all. The
    rates show in a window titled "Pelivar" within 5 s, naming the extension; closed, it comes
    back with a second start, which ends with status 0."""
    tray_e2e.prepare_home(home)
    os.makedirs(args.artefacts, exist_ok=True)
    with BareGnomeShell(home) as session:
        env = session.env()
        env["XDG_CURRENT_DESKTOP"] = "GNOME"
        started = time.monotonic()
        program = session.start([args.program], env)

        def window():
            if program.poll() is not None:
                raise Failure("the program ended: " + finish_output(program))
            return session.windows_titled("Pelivar")
        frames = wait_for("the window with the rates", window, interval=0.2)
        check(time.monotonic() - started <= 5.0, "the window came %.1f s after the start" % (time.monotonic() - started))
        check(len(frames) == 1, "windows titled Pelivar: %r" % frames)
        session.screenshot(os.path.join(args.artefacts, "no-tray-gnome.png"))

        session.close_windows_titled("Pelivar")
        wait_for("the window closed", lambda: not window(), interval=0.2)
        check(program.poll() is None, "closing the window ended the program")
        second = subprocess.run([args.program], env=env, capture_output=True, text=True, timeout=tray_e2e.WAIT)
        check(second.returncode == 0 and "pelivar:" not in second.stderr,
              "second start: exit code %d, stderr: %r" % (second.returncode, second.stderr))
        wait_for("the window again after the second start", window, interval=0.2)
        session.screenshot(os.path.join(args.artefacts, "no-tray-gnome-second-start.png"))


GNOME_TOOLS = ("gnome-shell", "gsettings", "gdbus", "dbus-daemon", "xdotool", "xwininfo", "convert")
PLASMA_TOOLS = ("kwin_wayland", "kded5", "plasmashell", "dbus-daemon", "dbus-send", "gdbus", "xdotool", "xwininfo",
                "import", "convert")
DESKTOPS = {
    "gnome": (desktop_gnome, GNOME_TOOLS),
    "gnome-no-extension": (desktop_gnome_no_extension, GNOME_TOOLS),
    "gnome-ro": (desktop_gnome_ro, GNOME_TOOLS),
    "gnome-notices": (desktop_gnome_notices, GNOME_TOOLS),
    "plasma": (desktop_plasma, PLASMA_TOOLS),
}


def main():
    return tray_e2e.host_main(__doc__, DESKTOPS, "--fake-input", "desktop",
                              ("program.log", "shell.log", "kwin.log", "plasmashell.log"))


if __name__ == "__main__":
    sys.exit(main())
