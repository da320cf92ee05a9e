#!/usr/bin/python3
"""Quorbit as a screen reader sees it, over the real accessibility bus.

Run by run_screen_reader.sh inside its own X display and session bus:
starts quorbit, reads its AT-SPI tree as Orca does, checks every control's
role, name, description, key binding, value and actions, then runs each
action and checks its effect (the clipboard, the panes, the gauge, the file
dialogs, and what the recording xdg-open was handed). Then starts it again
under a German locale and reads Qt's own context menu and dialog buttons.

Usage: screen_reader_story.py QUORBIT WORK_DIR
"""

import os
import subprocess
import sys
import time

import pyatspi

QUORBIT, WORK = sys.argv[1], sys.argv[2]
OPENED_LOG = os.path.join(WORK, "opened")
TIMEOUT = 10
BUTTON_NAMES = ["From Clipboard", "From File", "Make it Z1bbLy", "To Clipboard", "To File"]

failures = []


def check(what, actual, expected):
    if actual == expected:
        print(f"ok: {what}")
    else:
        print(f"FAIL: {what}: expected {expected!r}, got {actual!r}")
        failures.append(what)


def wait_for(what, condition):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    print(f"FAIL: timed out waiting for {what}")
    failures.append(what)
    return None


def find_application():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == "quorbit":
            return application
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def control(role, name):
    for node in descendants(app):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def names_under(node, role):
    return [n.name for n in descendants(node) if n.getRoleName() == role and n.name]


def actions_of(node):
    try:
        acting = node.queryAction()
    except NotImplementedError:
        return {}
    return {acting.getName(i): (i, acting.getKeyBinding(i)) for i in range(acting.nActions)}


def press(node):
    index, _ = actions_of(node)["Press"]
    node.queryAction().doAction(index)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def clipboard():
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, timeout=5)
    return result.stdout.decode()


def opened():
    with open(OPENED_LOG, encoding="utf-8") as log:
        return log.read().splitlines()


def event_fields(event):
    return event.type, event.detail1, event.detail2, event.any_data


def events_during(action, kinds, keep=event_fields, listen_ms=1000):
    """The AT-SPI events of `kinds` that quorbit sends while `action` runs
    and for `listen_ms` after, each as `keep` takes it (by default its type,
    details and data), in order."""
    from gi.repository import GLib
    heard = []

    def listen(event):
        if event.host_application is not None and event.host_application.name == "quorbit":
            heard.append(keep(event))

    def act():
        action()
        GLib.timeout_add(listen_ms, lambda: pyatspi.Registry.stop() and False)
        return False

    pyatspi.Registry.registerEventListener(listen, *kinds)
    GLib.timeout_add(200, act)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(listen, *kinds)
    return heard


def answer_file_dialog(title, path):
    """Types a path into the dialog the last action opened, as a user would."""
    window = wait_for(f'the "{title}" dialog', lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], capture_output=True, text=True).stdout.split())
    if not window:
        return
    subprocess.run(["xdotool", "windowactivate", "--sync", window[0]], capture_output=True)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"])
    subprocess.run(["xdotool", "type", "--delay", "10", path])
    subprocess.run(["xdotool", "key", "Return"])


env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
           PATH=os.path.join(WORK, "fakebin") + os.pathsep + os.environ["PATH"])
process = subprocess.Popen([QUORBIT], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    app = wait_for("quorbit on the accessibility bus", find_application)
    if app is None or not wait_for("the window's controls", lambda: control("push button", "Make it Z1bbLy")):
        sys.exit(1)

    # What a screen reader reads.
    press_only = ["Press"]
    rows = [
        ("text", "Input text", "Input text", None, None),
        ("text", "Output text", "Output text", None, None),
        ("push button", "Make it Z1bbLy", "Click here to convert the input text with the ticked options",
         press_only, "Ctrl+Return"),
        ("push button", "From Clipboard", "Click here to paste text from Clipboard", press_only, "Ctrl+Shift+V"),
        ("push button", "To Clipboard", "Click here to copy output text to Clipboard", press_only, "Ctrl+Shift+C"),
        ("push button", "From File", "Click here to load input text from file", press_only, "Ctrl+O"),
        ("push button", "To File", "Click here to save output text to file", press_only, "Ctrl+S"),
        ("link", "Help", "Click here for help", press_only, None),
        ("link", "quorbit@example.org", "Send me a mail", press_only, None),
        ("link", "www.example.org/quorbit", "Visit my homepage", press_only, None),
        ("progress bar", "Job progress", "Job progress", None, None),
    ]
    for role, name, description, actions, keys in rows:
        node = control(role, name)
        check(f"{role} {name!r} is there", node is not None, True)
        if node is None:
            continue
        check(f"{name!r} description", node.description, description)
        found = actions_of(node)
        if actions:
            check(f"{name!r} actions", [a for a in actions if a in found], actions)
        if keys:
            check(f"{name!r} key binding", found["Press"][1], keys)
    states = control("text", "Output text").getState()
    check("the output pane is read-only", states.contains(pyatspi.STATE_EDITABLE), False)
    check("the input pane is editable", control("text", "Input text").getState().contains(pyatspi.STATE_EDITABLE),
          True)
    gauge = control("progress bar", "Job progress").queryValue()
    check("gauge range", (gauge.minimumValue, gauge.maximumValue), (0.0, 100.0))
    images = [n for n in descendants(app) if n.getRoleName() == "image"]
    check("the background is one nameless image with no action",
          [(n.name, list(actions_of(n))) for n in images], [("", [])])
    check("button names carry no arrows or padding", sorted(names_under(app, "push button")), BUTTON_NAMES)

    # What each action does.
    leet = control("check box", "Leet Text")
    leet.queryAction().doAction(actions_of(leet)["Toggle"][0])
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=b"Hello\nGoing", timeout=5)
    press(control("push button", "From Clipboard"))
    wait_for("From Clipboard filled the input",
             lambda: text_of(control("text", "Input text")) == "Hello\nGoing")
    check("From Clipboard", text_of(control("text", "Input text")), "Hello\nGoing")
    press(control("push button", "Make it Z1bbLy"))
    wait_for("the conversion", lambda: text_of(control("text", "Output text")) == "H3ll0\n601n6\n")
    check("Make it Z1bbLy", text_of(control("text", "Output text")), "H3ll0\n601n6\n")
    check("the gauge is back at 0 after the run", gauge.currentValue, 0.0)
    press(control("push button", "To Clipboard"))
    wait_for("To Clipboard", lambda: clipboard() == "H3ll0\n601n6\n")
    check("To Clipboard", clipboard(), "H3ll0\n601n6\n")

    saved = os.path.join(WORK, "saved.txt")
    press(control("push button", "To File"))
    answer_file_dialog("Save As", saved)
    wait_for("the saved file", lambda: os.path.exists(saved))
    with open(saved, "rb") as file:
        check("To File", file.read(), b"H3ll0\r\n601n6\r\n")

    loaded = os.path.join(WORK, "load.txt")
    with open(loaded, "wb") as file:
        file.write(b"loaded\r\n")
    press(control("push button", "From File"))
    answer_file_dialog("Open", loaded)
    wait_for("the loaded file", lambda: text_of(control("text", "Input text")) == "loaded\n")
    check("From File", text_of(control("text", "Input text")), "loaded\n")

    # AT-SPI counts characters: an emoji is one, whatever Qt counts.
    emoji = "\U0001F600"
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=(emoji * 3 + "abc").encode(), timeout=5)
    press(control("push button", "From Clipboard"))
    wait_for("the emoji in the input", lambda: text_of(control("text", "Input text")) == emoji * 3 + "abc")
    pane = control("text", "Input text")
    text = pane.queryText()
    check("three emoji and abc are six characters", text.characterCount, 6)
    check("the caret after the last of them", text.caretOffset, 6)
    check("the fourth character", text.getText(3, 4), "a")
    check("an emoji whole", text.getText(0, 1), emoji)
    check("the character at an emoji's offset", text.getTextAtOffset(1, pyatspi.TEXT_BOUNDARY_CHAR),
          (emoji, 1, 2))
    text.setCaretOffset(2)
    check("the caret set between two emoji", text.caretOffset, 2)
    editable = pane.queryEditableText()
    heard = events_during(lambda: editable.insertText(3, "x", 1),
                          ["object:text-changed:insert", "object:text-caret-moved"])
    check("an insertion told at its character offset",
          [e for e in heard if e[0].startswith("object:text-changed")], [("object:text-changed:insert", 3, 1, "x")])
    heard = events_during(lambda: editable.deleteText(1, 2), ["object:text-changed:delete"])
    check("a removed emoji told as one character", [e[:3] for e in heard], [("object:text-changed:delete", 1, 1)])
    check("the text after both", text_of(pane), emoji * 2 + "xabc")

    for role, name in [("link", "Help"), ("link", "quorbit@example.org"), ("link", "www.example.org/quorbit")]:
        press(control(role, name))
    wait_for("three addresses opened", lambda: len(opened()) == 3)
    addresses = opened()
    check("Help opens the help page", addresses[0].startswith("file://") and addresses[0].endswith("/help/help.htm"),
          True)
    check("the links open their addresses", addresses[1:],
          ["mailto:quorbit@example.org", "http://www.example.org/quorbit"])
finally:
    process.terminate()
    process.wait(timeout=10)


# Under a German desktop, the menus and dialog buttons Qt draws speak German;
# Quorbit's own captions stay as they are.
german = dict(env, LANG="de_DE.UTF-8", LOCPATH=os.path.join(WORK, "locale"))
german.pop("LC_ALL", None)
german.pop("LC_MESSAGES", None)
german.pop("LANGUAGE", None)
process = subprocess.Popen([QUORBIT], env=german, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    app = wait_for("quorbit on the accessibility bus again", find_application)
    if app is not None and wait_for("the window's controls again", lambda: control("push button", "Make it Z1bbLy")):
        pane = control("text", "Input text")
        pane.queryEditableText().setTextContents("Text")
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quorbit ", "windowactivate", "--sync"],
                       capture_output=True, timeout=TIMEOUT)
        pane.queryComponent().grabFocus()
        shown = events_during(lambda: subprocess.run(["xdotool", "key", "--clearmodifiers", "Menu"]),
                              ["object:state-changed:showing"], lambda event: event.source, listen_ms=3000)
        menus = [n for n in shown if n.getRoleName() == "popup menu"]
        check("the input pane's context menu opened", len(menus), 1)
        if menus:
            check("the context menu in German", [n.name.split("\t")[0] for n in menus[0] if n.name],
                  ["R\u00fcckg\u00e4ngig", "Wiederherstellen", "Ausschneiden", "Kopieren", "Einf\u00fcgen",
                   "L\u00f6schen", "Alles ausw\u00e4hlen"])
        subprocess.run(["xdotool", "key", "Escape"])
        press(control("push button", "From File"))
        dialog = wait_for("the Open dialog", lambda: next(
            (n for n in app if n.getRoleName() == "dialog" and n.name == "\u00d6ffnen"), None))
        if dialog is not None:
            buttons = names_under(dialog, "push button")
            check("the Open dialog's buttons in German", ["\u00d6ffnen" in buttons, "Abbrechen" in buttons],
                  [True, True])
        check("the program's own captions stay", sorted(names_under(app.getChildAtIndex(0), "push button")),
              BUTTON_NAMES)
finally:
    process.terminate()
    process.wait(timeout=10)

if failures:
    print(f"{len(failures)} screen-reader checks failed")
    sys.exit(1)
print("all screen-reader checks passed")
