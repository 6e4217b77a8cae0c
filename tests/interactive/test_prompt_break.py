#!/usr/bin/env python3
"""Ctrl+C while a program runs: the program (and what it started) is killed,
the message is written, the rest of the line is dropped and ErrorLevel is the
code the system reports for the killed program."""
import os
import re
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402

CANCELLED = "External process cancelled by a Ctrl+Break or another process"


def break_in_a_program(kesh):
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        s.type_line('sh -c "echo child-started; sleep 30; echo child-lived" & echo never')
        s.wait_for("\nchild-started")
        s.keys("C-c")
        s.wait_for(CANCELLED)
        # Keys typed before the prompt is back may be dropped with the break.
        s.wait_until(lambda: s.stripped_text().split(CANCELLED)[-1].rstrip().endswith("[c:\\]"),
                     "the prompt after the break")
        s.type_line("echo level %?")
        s.wait_for("level 130")
        text = s.stripped_text()
        if "never" in text.replace("& echo never", "") or "child-lived" in text.replace("echo child-lived", ""):
            raise HarnessError("the rest of the line ran after the break:\n" + text)
        if "^C^C" in text:
            raise HarnessError("^C shown twice:\n" + text)


def break_at_the_prompt(kesh):
    """The first Ctrl+C at the prompt gives one new prompt, as the later ones
    do; SIGINT sent by kill counts as a Ctrl+C and shows "^C" too."""
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        s.keys("C-c")
        s.wait_until(lambda: s.stripped_text().count("[c:\\]") == 2, "a second prompt")
        s.keys("C-c")
        s.wait_until(lambda: s.stripped_text().count("[c:\\]") == 3, "a third prompt")
        os.kill(min(s.shell_pids()), signal.SIGINT)
        s.wait_until(lambda: s.stripped_text().count("[c:\\]") == 4, "a prompt after the signal")
        s.type_line("echo marker")
        s.wait_for("\nmarker")
        lines = [l for l in s.stripped_text().split("\n") if l.startswith("[c:\\]")]
        if lines[:3] != ["[c:\\]^C"] * 3:
            raise HarnessError("one ^C and one new prompt for each break:\n" + s.text())


def main(kesh):
    break_in_a_program(kesh)
    break_at_the_prompt(kesh)


if __name__ == "__main__":
    main_wrapper(main)
