#!/usr/bin/env python3
"""Ctrl+C while a pipe runs at the prompt: one new prompt, not two."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402
import proc_util  # noqa: E402

CANCELLED = "External process cancelled by a Ctrl+Break or another process"


def main(kesh):
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        # A first break, on a program alone, then one on a pipe.
        s.type_line("sleep 45.25")
        s.wait_until(lambda: proc_util.find("sleep 45.25"), "the program to run")
        s.keys("C-c")
        s.wait_for(CANCELLED)
        s.wait_until(lambda: not proc_util.find("sleep 45.25"), "the program to end")
        s.type_line("sleep 44.25 | cat")
        s.wait_until(lambda: proc_util.find("sleep 44.25"), "the program to run")
        s.keys("C-c")
        s.wait_for(CANCELLED)
        s.wait_until(lambda: not proc_util.find("sleep 44.25"), "the program to end")
        s.wait_until(lambda: len(proc_util.kesh_in(s, kesh)) == 1, "the pipe's child shell to end")
        s.type_line("echo alive")
        s.wait_for("alive")
        lines = s.stripped_text().splitlines()
        last = max(i for i, line in enumerate(lines) if CANCELLED in line)
        typed = next(i for i in range(last, len(lines)) if lines[i].endswith("echo alive"))
        extra = [line for line in lines[last + 1:typed] if line == "[c:\\]"]
        if extra:
            raise HarnessError("a second prompt after the break:\n" + "\n".join(lines))


if __name__ == "__main__":
    main_wrapper(main)
