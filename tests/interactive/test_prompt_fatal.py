#!/usr/bin/env python3
"""A shell that dies of a fatal signal while the terminal is in raw mode (here
while it waits for a Y/N key) still puts the terminal back as it was."""
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402


def fatal_signal_in_raw_mode(kesh):
    with Session(kesh, shell=True) as s:
        before, after = s.path("stty-before"), s.path("stty-after")
        s.type_line(f"stty -a > {before}; {s.kesh}; stty -a > {after}; echo DONE")
        s.wait_for("[c:\\]")
        s.type_line('? "Wait here" echo never')
        s.wait_for("Wait here (Y/N)? ")
        pids = s.shell_pids()
        if not pids:
            raise HarnessError("the shell's process was not found")
        os.kill(pids[0], signal.SIGABRT)
        s.wait_for("\nDONE")
        with open(before) as f1, open(after) as f2:
            if f1.read() != f2.read():
                raise HarnessError("terminal modes differ after the fatal signal")


if __name__ == "__main__":
    main_wrapper(fatal_signal_in_raw_mode)
