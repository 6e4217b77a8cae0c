#!/usr/bin/env python3
"""INKEY and INPUT at the console (a refused key, password stars, editing the
present value), SCRPUT/VSCRPUT colours with the cursor left in place, and
DELAY ended at once by Ctrl+C."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402
from proc_util import run_line  # noqa: E402

PROMPT = "[c:\\]"


def main(kesh):
    with Session(kesh) as s:
        s.wait_for(PROMPT)
        s.type_line('inkey /k"YN" Sure? %%k & echo got [%k]')
        # Keys are sent only once the command shows its own prompt (the typed
        # line's echo holds the same text): typed earlier they reach the
        # terminal before the command reads it.
        s.wait_for(re.compile(r"(?m)^Sure\? "))
        s.type_text("x")
        s.type_text("n")
        s.wait_for("got [n]")
        if "Sure? xn" in s.text():
            raise HarnessError("refused key left on the screen\n" + s.text())

        s.type_line("inkey /x Press: %%k & echo [%k]")
        s.wait_for(re.compile(r"(?m)^Press: "))
        s.keys("F1")
        s.wait_for("[@59]")

        s.type_line("input /p Secret: %%pw & echo [%pw]")
        s.wait_for(re.compile(r"(?m)^Secret: "))
        s.type_text("abc")
        s.wait_for("Secret: ***")
        s.keys("Enter")
        s.wait_for("[abc]")

        run_line(s, "set name=old")
        s.type_line("input /e Name: %%name & echo [%name]")
        s.wait_for("Name: old")
        s.type_text("er")
        s.keys("Enter")
        s.wait_for("[older]")

        run_line(s, "cls")
        s.type_line("scrput 10 5 bright white on red Hello & vscrput 12 79 yellow on blue ABC")
        s.wait_until(lambda: s.screen()[10][5:10] == "Hello" and s.screen()[14][79] == "C", "text written")
        line = s._tmux("capture-pane", "-p", "-e", "-N", "-t", "0").split("\n")
        if "\x1b[1m\x1b[37m\x1b[41mHello" not in line[10] or "\x1b[33m\x1b[44mA" not in line[12]:
            raise HarnessError("colours: " + repr(line[10]) + repr(line[12]))
        row, col = s.cursor()
        if not s.screen()[row].startswith(PROMPT) or col != len(PROMPT):
            raise HarnessError("cursor moved\n" + s.text())

        s.type_line("echo started & delay 100000 & echo not reached")
        s.wait_for(re.compile(r"(?m)^started"))
        s.keys("C-c")
        s.wait_until(lambda: "^C" in s.text() and s.screen()[s.cursor()[0]].rstrip() == PROMPT, "prompt back long before the delay ends")
        if "not reached" in s.text().replace("echo not reached", ""):
            raise HarnessError("the rest of the line ran\n" + s.text())


if __name__ == "__main__":
    main_wrapper(main)
