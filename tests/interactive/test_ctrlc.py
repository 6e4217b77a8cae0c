#!/usr/bin/env python3
"""Ctrl+C while a program runs and while a pipe runs: the programs are killed,
the rest of the line is dropped, the prompt comes back, nothing is left over."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402
import proc_util  # noqa: E402

CANCELLED = "External process cancelled by a Ctrl+Break or another process"


def wait_running(s, cmdline, count=1):
    s.wait_until(lambda: len(proc_util.find(cmdline)) >= count, f"{cmdline!r} to run")


def shell_pid(s, kesh):
    pids = proc_util.kesh_in(s, kesh)
    if not pids:
        raise HarnessError("the shell's process was not found")
    return min(pids)


def no_leftovers(s, kesh, *cmdlines):
    parent = shell_pid(s, kesh)
    s.wait_until(lambda: not any(proc_util.find(c) for c in cmdlines), "the programs to end")
    s.wait_until(lambda: not proc_util.zombies_of(parent), "no zombies")


def during_program(kesh):
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        s.type_text("echo typed")
        s.keys("C-c")
        s.wait_for("^C")
        if "typed" in proc_util.run_line(s, "echo fresh").replace("echo typed", ""):
            raise HarnessError("Ctrl+C at the prompt did not drop the typed line")
        s.type_line("sleep 41.25 & echo not-run")
        wait_running(s, "sleep 41.25")
        # Ctrl+Z stops nothing for long: the shell continues the program.
        s.keys("C-z")
        s.wait_for("^Z")
        # One look at the process table: a pid found in one look may be gone
        # in the next.
        s.wait_until(lambda: all(state != "T" for _, state, cmd in proc_util.processes().values()
                                 if cmd == "sleep 41.25"),
                     "the stopped program to go on")
        s.keys("C-c")
        s.wait_for(CANCELLED)
        no_leftovers(s, kesh, "sleep 41.25")
        text = proc_util.run_line(s, "echo level=%?")
        if "level=130" not in text or "not-run" in text.replace("& echo not-run", ""):
            raise HarnessError("ErrorLevel after the break, or the rest of the line ran:\n" + text)


def during_pipe(kesh):
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        s.type_line("sleep 42.25 | sleep 43.25 & echo not-run")
        wait_running(s, "sleep 42.25")
        wait_running(s, "sleep 43.25")
        s.keys("C-c")
        s.wait_for(CANCELLED)   # on the screen, although handle 1 is the pipe
        no_leftovers(s, kesh, "sleep 42.25", "sleep 43.25")
        text = proc_util.run_line(s, "echo back")
        if "not-run" in text.replace("& echo not-run", ""):
            raise HarnessError("the rest of the line ran after the break:\n" + text)
        s.wait_until(lambda: len(proc_util.kesh_in(s, kesh)) == 1, "the pipe's child shell to end")


def during_rexx_host_command(kesh):
    with Session(kesh) as s:
        with open(s.path("rx.cmd"), "w") as f:
            f.write("/* halted by Ctrl+C */\n'sleep 47.25'\nsay 'script-went-on'\n")
        s.wait_for("[c:\\]")
        s.type_line("rx")
        wait_running(s, "sleep 47.25")
        s.keys("C-c")
        s.wait_for("Program interrupted")
        no_leftovers(s, kesh, "sleep 47.25")
        text = proc_util.run_line(s, "echo back")
        if "script-went-on" in text:
            raise HarnessError("the script was not halted:\n" + text)


def main(kesh):
    during_program(kesh)
    during_pipe(kesh)
    during_rexx_host_command(kesh)


if __name__ == "__main__":
    main_wrapper(main)
