#!/usr/bin/env python3
"""What a Linux user meets on the terminal: a typed line longer than 1023
characters is refused whole (nothing of it runs, neither its head nor its
tail as a command of its own) by the plain line reader (TERM=dumb; the line
editor never lets a line grow past 1023 characters); a message quoting input shows its control
characters as "^[" and the like, so they cannot steer the terminal."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402
from proc_util import run_line  # noqa: E402


def overlong_line(kesh):
    with Session(kesh, width=200, height=40, env={"TERM": "dumb"}) as s:
        s.wait_for("[c:\\]")
        s.type_line("set head=" + "a" * 1100 + " & echo tail-ran")
        s.wait_for("Command line too long")
        screen = run_line(s, "echo [%head]")
        if "tail-ran" in [line.strip() for line in screen.splitlines()] or "\n[]" not in screen:
            raise HarnessError("a part of the overlong line ran:\n" + s.text())


def control_characters(kesh):
    # From a shell (tmux would not pass the control characters on as arguments).
    with Session(kesh, shell=True) as s:
        s.type_line(f"{s.kesh} /c \"$(printf '\\033]2;pwned\\007')\"; echo status=$?")
        s.wait_for('Unknown command "^[]2;PWNED^G"\nstatus=127')
        title = s._tmux("display-message", "-p", "#{pane_title}")
        if "pwned" in title.lower():
            raise HarnessError("the message set the terminal's title: " + title)


def pause_only_interactive(kesh):
    # A "/C" shell (a make recipe) reports INI errors but never waits for a key.
    with Session(kesh, shell=True) as s:
        with open(s.path("KESH.INI"), "w") as f:
            f.write("History=100\n")
        s.type_line(f"{s.kesh} /c echo recipe-done; echo status=$?")
        s.wait_for("recipe-done\nstatus=0")
        if "Press any key" in s.text():
            raise HarnessError("a /C shell paused after an INI error:\n" + s.text())


def main(kesh):
    overlong_line(kesh)
    control_characters(kesh)
    pause_only_interactive(kesh)


if __name__ == "__main__":
    main_wrapper(main)
