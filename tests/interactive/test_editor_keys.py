#!/usr/bin/env python3
"""The line editor at the prompt, one key family at a time, on a real
terminal: editing keys, word keys, insert and overstrike with the cursor shape
sequence, history recall, completion, a keystroke alias and the command
escape."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402
from proc_util import run_line, history  # noqa: E402

PROMPT = "[c:\\]"


def line_shows(s, text):
    """Waits until the prompt's row (the last one holding the prompt) shows text."""
    s.wait_until(lambda: current_line(s) == (PROMPT + text).rstrip(), f"the line {text!r}",
                 detail=lambda: repr(current_line(s)))


def current_line(s):
    rows = [r.rstrip() for r in s.screen() if r.startswith(PROMPT)]
    return rows[-1] if rows else ""


def escape(s):
    # Esc erases the line. Typing on at once would make Esc and the next key
    # one Alt key, as a terminal without the keyboard protocol sends them.
    s.keys("Escape")
    line_shows(s, "")


def start(s):
    # Modified keys (Ctrl+Enter) reach the shell only once tmux passes them on.
    s._tmux("set", "-s", "extended-keys", "on")
    s.wait_for(PROMPT)
    run_line(s, "rem")


def editing_keys(s):
    s.type_text("echo abcd")
    s.keys("Left", "Left", "BSpace")
    line_shows(s, "echo acd")
    s.keys("Home", "DC")
    line_shows(s, "cho acd")
    s.keys("End")
    escape(s)
    s.type_text("echo one two")
    s.keys("C-Left", "C-End")
    line_shows(s, "echo one ")
    escape(s)


def word_keys(s):
    s.type_text("echo aaa bbb ccc")
    s.keys("C-Left", "C-Left", "C-r")
    line_shows(s, "echo aaa ccc")
    s.keys("End", "C-l")
    line_shows(s, "echo aaa ")
    s.keys("Home", "C-Right", "C-Right")
    s.type_text("X")
    line_shows(s, "echo aaa X")
    escape(s)


def insert_and_cursor_shape(s):
    # Overstrike by default (underline cursor); Ins switches to insert (block).
    out = s.path("pane.bin")
    s._tmux("pipe-pane", "-o", "-t", "0", "cat > " + out)
    s.type_text("echo abc")
    s.keys("Home", "Right", "Right", "Right", "Right", "Right")
    s.type_text("X")
    line_shows(s, "echo Xbc")
    s.keys("IC")
    s.type_text("Y")
    line_shows(s, "echo XYbc")
    s.keys("Enter")
    s.wait_for("XYbc\n")
    s._tmux("pipe-pane", "-t", "0")
    with open(out, "rb") as f:
        written = f.read()
    if b"\x1b[4 q" not in written or b"\x1b[2 q" not in written or b"\x1b[0 q" not in written:
        raise HarnessError(f"cursor shapes not set and restored: {written!r}")
    s.wait_for(PROMPT)


def recall(s):
    for line in ("echo zfirst", "echo zsecond", "rem other"):
        run_line(s, line)
    s.type_text("ECHO Z")            # the prefix ignores the case of letters
    s.keys("Up")
    line_shows(s, "echo zsecond")
    s.keys("Up")
    line_shows(s, "echo zfirst")
    s.keys("Up")                     # wraps around to the newest match
    line_shows(s, "echo zsecond")
    s.keys("C-d")                    # removes it, shows the one before
    line_shows(s, "echo zfirst")
    escape(s)
    s.keys("C-e")
    line_shows(s, "rem other")
    escape(s)
    s.type_text("echo f")
    s.keys("F3")
    line_shows(s, "echo fher")      # "rem other" from the cursor's offset on
    escape(s)
    s.type_text("echo kept")
    s.keys("C-k")
    line_shows(s, "")
    s.keys("Up", "Enter")
    s.wait_for("kept\n")
    s.wait_for(PROMPT)
    # Run unchanged: not stored again; with Ctrl+Enter it is.
    s.keys("Up", "C-Enter")
    s.wait_for("kept\nkept\n")
    screen = run_line(s, "history")
    tail = screen[screen.rfind(PROMPT + "history"):]
    listed = [l.strip() for l in tail.splitlines()[1:] if l.strip() and not l.startswith(PROMPT)]
    if listed[-5:] != ["echo zfirst", "rem other", "echo kept", "echo kept", "history"]:
        raise HarnessError(f"history {listed}")


def completion(s):
    os.makedirs(s.path("my dir"))
    os.makedirs(s.path("tools"))
    for name in ("notes.txt", "nothing.dat"):
        open(s.path(name), "w").close()
    s.type_text("type no")
    s.keys("F9")
    line_shows(s, "type notes.txt")
    s.keys("F9")
    line_shows(s, "type nothing.dat")
    s.keys("F8")
    line_shows(s, "type notes.txt")
    s.keys("F10")
    line_shows(s, "type notes.txt nothing.dat")
    escape(s)
    s.type_text("dir my")
    s.keys("Tab")
    line_shows(s, 'dir "my dir"')
    escape(s)
    s.type_text("too")
    s.keys("Tab")
    line_shows(s, "tools\\")       # a directory as the first word
    escape(s)


def keystroke_alias(s):
    run_line(s, "alias @@F5=dir /b ^r")
    open(s.path("marker.txt"), "w").close()
    before = history(s).count(PROMPT)
    s.keys("F5")
    s.wait_until(lambda: history(s).count(PROMPT) > before and "marker.txt" in history(s),
                 "the alias to run dir")
    if "dir /b" in history(s).splitlines()[-3:]:
        raise HarnessError("the alias's text was shown")


def command_escape(s):
    # CommandEscape moved to Alt+Q by a directive: the next key goes in as it is.
    s.keys("M-q", "C-a")
    s.type_text("x")
    line_shows(s, "\u263ax")
    escape(s)


def help_key(s):
    # F1 runs the help command for the first word; editing goes on after it.
    s.type_text("dir /w")
    s.keys("F1")
    s.wait_for(re.compile(r"HELP is not available yet|DIR"))
    line_shows(s, "dir /w")
    s.type_text("x")
    line_shows(s, "dir /wx")
    escape(s)


def eset(s):
    # ESET edits the present value in place.
    run_line(s, "set greet=abc")
    s.type_line("eset greet")
    s.wait_for("greet=abc")
    s.keys("Home")
    s.type_text("x")
    s.keys("Enter")
    screen = run_line(s, "echo [%greet]")
    if "[xbc]" not in screen and "[xabc]" not in screen:
        raise HarnessError("ESET did not edit the value:\n" + screen)


def main(kesh):
    with Session(kesh, args=["//CommandEscape=Alt-Q"]) as s:
        start(s)
        families = [editing_keys, word_keys, insert_and_cursor_shape, recall, completion, keystroke_alias,
                    command_escape, help_key, eset]
        only = os.environ.get("EDITOR_FAMILIES")
        for family in families:
            if only and family.__name__ not in only.split(","):
                continue
            try:
                family(s)
            except HarnessError as err:
                raise HarnessError(f"{family.__name__}: {err}")


if __name__ == "__main__":
    main_wrapper(main)
