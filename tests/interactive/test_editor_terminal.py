#!/usr/bin/env python3
"""The line editor's faults on a real terminal: a full line beeps and keeps
its text, unknown and binary sequences insert nothing, Ctrl+C abandons the
line, a paste is text, a resize redraws a wrapped line, and the terminal's
modes come back when the shell is killed (SIGTERM, SIGHUP) while editing."""
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402
from proc_util import run_line, history  # noqa: E402

PROMPT = "[c:\\]"


def full_line(s):
    run_line(s, "rem")
    s.type_text("rem " + "x" * 1019)     # 1023 characters
    s.wait_for("x" * 60)
    # One key past the end beeps; the Enter waits until the bell has sounded.
    s.send_and_wait_for_bell(lambda: s.type_text("T"))
    screen = run_line(s, "")
    if "T" in screen.split(PROMPT + "rem")[-1].split(PROMPT)[0]:
        raise HarnessError("typing past the full line changed it:\n" + screen)


def garbage(s):
    # An unknown sequence, a broken one and raw bytes, then a line that runs.
    s._tmux("send-keys", "-t", "0", "-H", "1b", "5b", "39", "39", "3b", "39", "58")
    s._tmux("send-keys", "-t", "0", "-H", "1b", "5b", "31", "01")
    # The raw bytes beep, and the beep drops keys typed ahead: the line is
    # typed once the bell has sounded.
    s.send_and_wait_for_bell(lambda: s._tmux("send-keys", "-t", "0", "-H", "c3", "ff", "fe", "80", "02"))
    s.type_text("echo [clean]")
    screen = run_line(s, "")
    if "[clean]\n" not in screen.replace("\r", ""):
        raise HarnessError("the line after the garbage did not run cleanly:\n" + s.text())


def ctrl_c(s):
    s.type_text("echo abandoned")
    s.wait_for("echo abandoned")
    before = history(s).count(PROMPT)
    s.keys("C-c")
    s.wait_until(lambda: history(s).count(PROMPT) > before, "a new prompt after Ctrl+C")
    screen = run_line(s, "echo after")
    if "\nabandoned" in screen:
        raise HarnessError("the abandoned line ran")


def paste(s):
    s._tmux("set-buffer", "echo one\x1b\x04two\necho second")
    s._tmux("paste-buffer", "-p", "-t", "0")
    s.wait_for("onetwo\n")
    s.wait_for(PROMPT + "echo second")
    screen = run_line(s, "")
    if "second\n" not in screen:
        raise HarnessError("the paste's second line did not stay on the line")


def resize(s):
    s.type_text("echo " + "r" * 150)
    s.wait_for("r" * 70)
    s._tmux("resize-window", "-t", "0", "-x", "50")
    s.type_text("E")
    s.wait_until(lambda: any(row.rstrip().endswith("rE") for row in s.screen()), "the line at the new width")
    screen = run_line(s, "")
    if ("r" * 150 + "E") not in screen.replace("\n", ""):
        raise HarnessError("the line after the resize is not whole:\n" + s.text())
    s._tmux("resize-window", "-t", "0", "-x", "80")


def modes_restored(kesh, sig):
    with Session(kesh, shell=True) as s:
        before, after = s.path("before.txt"), s.path("after.txt")
        # The marker is printed as "restored" but typed otherwise, so the
        # wait below cannot be met by the echo of the typed line itself.
        s.type_line(f"stty -a > {before}; {s.kesh}; stty -a > {after}; echo re''stored")
        s.wait_for(PROMPT)
        s.type_text("echo typing")
        s.wait_for(PROMPT + "echo typing")
        pids = s.shell_pids()
        if len(pids) != 1:
            raise HarnessError(f"expected one shell, found {pids}")
        os.kill(pids[0], sig)
        s.wait_for("restored")
        with open(before) as f1, open(after) as f2:
            a, b = f1.read(), f2.read()
        if a != b:
            raise HarnessError(f"terminal modes differ after {sig.name}:\n{a}\n---\n{b}")


def main(kesh):
    with Session(kesh, width=80, height=40) as s:
        s.wait_for(PROMPT)
        for fault in (full_line, garbage, ctrl_c, paste, resize):
            try:
                fault(s)
            except HarnessError as err:
                raise HarnessError(f"{fault.__name__}: {err}")
    for sig in (signal.SIGTERM, signal.SIGHUP):
        modes_restored(kesh, sig)


if __name__ == "__main__":
    main_wrapper(main)
