#!/usr/bin/env python3
"""The interactive loop on a real terminal: the prompt, typed commands and
their output, ^C at the prompt, and the terminal modes put back on exit."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from proc_util import processes  # noqa: E402
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402


def prompt_and_commands(kesh):
    with Session(kesh) as s:
        s.wait_for("OS/2 Version is")
        s.wait_for("[c:\\]")
        title = s._tmux("display-message", "-p", "-t", "0", "#{pane_title}").strip()
        if title != "KESH/16 Window":
            raise HarnessError(f"window title {title!r}")
        s.type_line("echo hello & echo world")
        s.wait_for("hello\nworld")
        s.type_line("echo.")
        s.keys("C-c")
        s.wait_for("^C")
        s.type_line("echo after break")
        s.wait_for("after break")
        s.type_line("exit 4")
        status = s.wait_exit()
        if status != 4:
            raise HarnessError(f"exit status {status}, expected 4")


def continuation_and_question(kesh):
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        s.type_line("echo joined ^")
        s.wait_for("More? ")
        s.type_line("line")
        s.wait_for("joined  line")
        s.type_line("(echo g1")
        s.wait_until(lambda: s.text().count("More? ") == 2, "the second continuation prompt")
        s.type_line("echo g2)")
        s.wait_for("g1\ng2")
        s.type_line('? "Run it" echo answered-yes & echo rest-yes')
        s.wait_for("Run it (Y/N)? ")
        s.type_text("y")
        s.wait_for("answered-yes\nrest-yes")
        s.type_line("? echo answered-no & echo rest-no")
        s.wait_for("echo answered-no & echo rest-no (Y/N)? ")
        s.type_text("n")
        s.type_line("echo marker")
        s.wait_for("\nmarker")
        if re.search(r"^(rest-no|answered-no)$", s.stripped_text(), re.M):
            raise HarnessError("the line ran after N:\n" + s.text())


def status_line_prompt(kesh):
    with Session(kesh, env={"PROMPT": "$i$p$g"}) as s:
        s.wait_for("c:\\>")
        top = s.screen()[0]
        if not top.startswith("  OS/2     Ctrl+Esc = Window List") or "Type HELP = help" not in top:
            raise HarnessError(f"status line {top!r}")
        row, _ = s.cursor()
        if row == 0:
            raise HarnessError("the prompt stayed on the status line")


def screen_size_follows_the_window(kesh):
    with Session(kesh, width=40) as s:
        s.wait_for("[c:\\]")
        s.type_line("?")
        s.wait_for("VOL         VSCRPUT     WINDOW      \nY")   # three 12-column names on 40 columns
        s.type_line("cls")
        s.wait_until(lambda: "ALIAS" not in s.text(), "the screen to clear")
        s._tmux("resize-window", "-t", "0", "-x", "100", "-y", "25")
        s.wait_until(lambda: s._tmux("display-message", "-p", "-t", "0", "#{pane_width}").strip() == "100",
                     "the wider window")
        s.type_line("?")
        s.wait_for("UNALIAS     UNSET       VER         VERIFY      VOL         VSCRPUT     WINDOW      Y")


def pane_title(s):
    return s._tmux("display-message", "-p", "-t", "0", "#{pane_title}").strip()


def terminal_restored(kesh):
    with Session(kesh, shell=True) as s:
        s.wait_until(lambda: s.text().strip() != "", "the shell's prompt")
        title = pane_title(s)
        s.type_line(f"{s.kesh} /c echo title-untouched")
        s.wait_for("\ntitle-untouched")
        if pane_title(s) != title:
            raise HarnessError(f"a /C shell changed the title to {pane_title(s)!r}")
        before, after = s.path("stty-before"), s.path("stty-after")
        s.type_line(f"stty -a > {before}; {s.kesh}; stty -a > {after}; echo DONE-$?")
        s.wait_for("[c:\\]")
        s.type_line("exit 0")
        s.wait_for("DONE-0")
        with open(before) as f1, open(after) as f2:
            if f1.read() != f2.read():
                raise HarnessError("terminal modes differ after the shell ended")


def hang_up_ends_the_shell(kesh):
    # The terminal going away ends the shell at once, whether its reads see the
    # end first or the hang-up signal does.
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        pids = s.shell_pids()
        s._tmux("kill-server", check=False)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and any(live(p) for p in pids):
            time.sleep(0.02)
        if any(live(p) for p in pids):
            raise HarnessError("the shell still runs after its terminal went away")


def live(pid):
    entry = processes().get(pid)
    return entry is not None and entry[1] != "Z"


def main(kesh):
    prompt_and_commands(kesh)
    continuation_and_question(kesh)
    status_line_prompt(kesh)
    screen_size_follows_the_window(kesh)
    terminal_restored(kesh)
    hang_up_ends_the_shell(kesh)


if __name__ == "__main__":
    main_wrapper(main)
