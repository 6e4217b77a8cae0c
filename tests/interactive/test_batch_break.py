#!/usr/bin/env python3
"""Ctrl+C in a running batch loop: the "Cancel batch job" question answered
with N (the file goes on), Y (only the current file ends) and A (every batch
file ends)."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402

LOOP = "@echo off\r\necho looping\r\ndo forever\r\n  sleep 0.2\r\nenddo\r\n"
OUTER = "@echo off\r\ncall loop.btm\r\necho outer goes on\r\n"
ON_BREAK = ("@echo off\r\non break goto caught\r\necho waiting\r\ndo forever\r\n  sleep 0.2\r\nenddo\r\n"
            ":caught\r\necho the handler left the loop\r\n")
BUSY = "@echo off\r\necho busy\r\ndo forever\r\n  set x=%@eval[%x + 1]\r\nenddo\r\n"
QUESTION = "Cancel batch job C:\\loop.btm ? (Y/N/A) :"


def break_answers(kesh):
    with Session(kesh) as s:
        for name, text in (("loop.btm", LOOP), ("outer.btm", OUTER)):
            with open(s.path(name), "w", newline="") as f:
                f.write(text)
        s.wait_for("[c:\\]")
        s.type_line("outer.btm")
        s.wait_for("looping")
        s.keys("C-c")
        s.wait_for(QUESTION)
        # A key that is not an answer is refused and erased; the error beep then
        # drops keys typed ahead, so the answer is typed once the bell has gone.
        s.send_and_wait_for_bell(lambda: s.type_text("x"))
        s.type_text("N")
        s.wait_until(lambda: s.text().count(QUESTION + " N") == 1, "the N answer")
        s.keys("C-c")
        s.wait_until(lambda: s.text().count(QUESTION) == 2, "the second question")
        s.type_text("Y")
        s.wait_for("outer goes on")

        s.type_line("cls")
        s.wait_until(lambda: "outer goes on" not in s.text(), "the screen to clear")
        s.type_line("outer.btm")
        s.wait_for("looping")
        s.keys("C-c")
        s.wait_for(QUESTION)
        s.type_text("A")
        s.type_line("echo marker-after-all")
        s.wait_for(re.compile(r"^marker-after-all$", re.M))
        if "outer goes on" in s.text():
            raise HarnessError("A did not end the calling batch file:\n" + s.text())

        # ON BREAK runs its command instead of the question.
        with open(s.path("onbreak.btm"), "w", newline="") as f:
            f.write(ON_BREAK)
        s.type_line("onbreak.btm")
        s.wait_for("waiting")
        s.keys("C-c")
        s.wait_for("the handler left the loop")
        if QUESTION in s.text().split("waiting", 1)[1]:
            raise HarnessError("ON BREAK still asked:\n" + s.text())

        # A loop of internal commands only is interrupted as well.
        with open(s.path("busy.btm"), "w", newline="") as f:
            f.write(BUSY)
        s.type_line("cls")
        s.wait_until(lambda: "handler" not in s.text(), "the screen to clear")
        s.type_line("busy.btm")
        s.wait_for("busy")
        s.keys("C-c")
        s.wait_for("Cancel batch job C:\\busy.btm ? (Y/N/A) :")
        s.type_text("Y")
        s.type_line("echo marker-after-busy")
        s.wait_for(re.compile(r"^marker-after-busy$", re.M))

        # At the prompt a Ctrl+C ends FOR before its next value.
        s.type_line("cls")
        s.wait_until(lambda: "busy" not in s.text(), "the screen to clear")
        s.type_line('for %a in (1 2 3 4 5 6 7 8) do sh -c "echo value %a; sleep 0.3"')
        s.wait_for("value 2")
        s.keys("C-c")
        s.type_line("echo marker-after-for")
        s.wait_for(re.compile(r"^marker-after-for$", re.M))
        if "value 8" in s.text():
            raise HarnessError("FOR went on after Ctrl+C:\n" + s.text())


if __name__ == "__main__":
    main_wrapper(break_answers)
