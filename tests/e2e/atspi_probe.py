#!/usr/bin/python3
"""Reads the tray program as a screen reader does, through the accessibility bus (AT-SPI), for
accessibility_e2e.py. Runs under Debian's own Python, where python3-pyatspi lives. Usage:

    atspi_probe.py tree APPLICATION       the application's windows, as JSON
    atspi_probe.py event EVENT SECONDS ROLE
                                          prints "ready", then the source of the first EVENT on an
                                          object of that role, as JSON
"""

import json
import sys

import pyatspi
from gi.repository import GLib


def node(accessible, depth=0):
    states = accessible.getState()
    shown = {
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "description": accessible.description or "",
        "states": sorted(pyatspi.stateToString(s) for s in states.getStates()
                         if s in (pyatspi.STATE_FOCUSED, pyatspi.STATE_FOCUSABLE, pyatspi.STATE_CHECKED,
                                  pyatspi.STATE_SHOWING, pyatspi.STATE_ACTIVE)),
        "children": [],
    }
    # A text's content, which a screen reader reads for an edit box.
    try:
        text = accessible.queryText()
        shown["text"] = text.getText(0, text.characterCount)
    except NotImplementedError:
        pass
    if depth < 6:
        shown["children"] = [node(child, depth + 1) for child in accessible if child is not None]
    return shown


def tree(application):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == application:
            return [node(window) for window in app if window is not None]
    return None


def event(kind, seconds, role):
    seen = []
    loop = GLib.MainLoop()

    def listener(e):
        source = e.source
        seen.append({"type": e.type, "detail1": e.detail1, "role": source.getRoleName(),
                     "name": source.name or ""})
        if e.detail1 == 1 and seen[-1]["role"] == role:
            loop.quit()

    pyatspi.Registry.registerEventListener(listener, kind)
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    # Told once the listener is registered, so that the test shows the window only then.
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    loop.run()
    return [e for e in seen if e["detail1"] == 1 and e["role"] == role][:1] or None


def main():
    if sys.argv[1] == "tree":
        print(json.dumps(tree(sys.argv[2])))
    else:
        print(json.dumps(event(sys.argv[2], float(sys.argv[3]), sys.argv[4])), flush=True)


if __name__ == "__main__":
    main()
