#!/usr/bin/env python3
"""A typed line longer than 1023 characters is refused whole: nothing of it
runs, neither its head nor its tail as a command of its own. The plain line
reader (TERM=dumb) is what can receive such a line; the line editor never lets
a line grow past 1023 characters."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402
from proc_util import run_line  # noqa: E402


def main(kesh):
    with Session(kesh, width=200, height=40, env={"TERM": "dumb"}) as s:
        s.wait_for("[c:\\]")
        s.type_line("set head=" + "a" * 1100 + " & echo tail-ran")
        s.wait_for("Command line too long")
        screen = run_line(s, "echo [%head]")
        if "tail-ran" in [line.strip() for line in screen.splitlines()] or "\n[]" not in screen:
            raise HarnessError("a part of the overlong line ran:\n" + s.text())


if __name__ == "__main__":
    main_wrapper(main)
