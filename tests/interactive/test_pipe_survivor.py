#!/usr/bin/env python3
"""Ctrl+C in a pipe whose receiving program survives it (less does): the
program is left running and waited for, as it is when it runs alone; the
line is cancelled once it has ended. Also from the first command of a fresh
shell (the pipe must reach the terminal's foreground group then too), and
for the last program of a three-stage pipe."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402
import proc_util  # noqa: E402


def pager_survives(kesh, line):
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        s.type_line(line)
        s.wait_for("\n3\n")
        s.keys("C-c")
        # The sending side is gone; less reads to the end of what it got. G is
        # typed only once the break has ended seq: sent with it, the key can
        # reach less together with the break, and a key read as the break
        # arrives can be lost.
        s.wait_until(lambda: not proc_util.in_session(s, proc_util.find("seq 1 100000")), "the break to end the sending side")
        s.keys("G")
        s.wait_for("(END)")
        if not proc_util.find("less"):
            raise HarnessError(f"less did not survive Ctrl+C in {line!r}:\n" + s.text())
        s.keys("q")
        s.wait_until(lambda: s.text().rstrip().endswith("[c:\\]"), "the prompt after less")
        text = proc_util.history(s)
        if "not-run" in text.replace("& echo not-run", ""):
            raise HarnessError("the rest of the line ran after the break:\n" + text)
        s.wait_until(lambda: len(proc_util.kesh_in(s, kesh)) == 1, "the pipe's child shells to end")


def main(kesh):
    pager_survives(kesh, "seq 1 100000 | less & echo not-run")
    pager_survives(kesh, "seq 1 100000 | cat | less & echo not-run")


if __name__ == "__main__":
    main_wrapper(main)
