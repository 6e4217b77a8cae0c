#!/usr/bin/env python3
"""Configuration on a real terminal. The INI file on a real keyboard: INIQuery
asks about each line (Y applies, N skips, R applies the rest without asking),
PauseOnError waits for a key after an error, and the shell then starts with
the lines that were applied. CLS clears the screen and the prompt comes back
at the top."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402

INI = """INIQuery=Yes
EvalMax=3
EscapeChar=~
History=100
CursorOver=50
CursorIns=60
"""


def query_and_pause(kesh):
    with Session(kesh, shell=True) as s:
        with open(s.path("KESH.INI"), "w") as f:
            f.write(INI)
        s.type_line(s.kesh)
        s.wait_for("EvalMax=3  (Y/N/Q/R/E) ?")
        s.type_text("y")
        s.wait_for("EscapeChar=~  (Y/N/Q/R/E) ?")
        s.type_text("n")
        s.wait_for("History=100  (Y/N/Q/R/E) ?")
        s.type_text("r")
        s.wait_for('Invalid numeric value for "History"')
        s.wait_for("Press any key when ready...")
        s.type_text("x")
        s.wait_for("[c:\\]")
        if "CursorOver=50  (Y/N/Q/R/E)" in s.text():
            raise HarnessError("R did not switch the questions off")
        s.type_line("setdos")
        s.wait_for("SINGLESTEP=")
        screen = s.text()
        for expected in ("EVAL=0.3", "ESCAPE=^", "CURSOR OVERSTRIKE=50", "CURSOR INSERT=60"):
            if expected not in screen:
                raise HarnessError(f"{expected!r} missing after the INI file:\n{screen}")
        s.type_line("exit")


def no_pause_for_a_command(kesh):
    # A shell that only runs a command never waits for a key after an INI
    # error, whether the INI file comes before "/c" on its command line or is
    # the default one (a make recipe on a terminal would hang).
    with Session(kesh, shell=True) as s:
        for name in ("bad.ini", "KESH.INI"):
            with open(s.path(name), "w") as f:
                f.write("History=x\n")
        s.type_line(f"{s.kesh} @{s.path('bad.ini')} /c echo ran-$((6*7)); {s.kesh} /c echo again-$((2*3)); "
                    "echo back-$((1+1))")
        s.wait_for("back-2")
        screen = s.text()
        if "Press any key" in screen or "ran-42" not in screen or "again-6" not in screen:
            raise HarnessError(f"a /c shell paused after the INI errors:\n{screen}")


def cls_homes_the_cursor(kesh):
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        for i in range(8):
            s.type_line(f"echo line{i}")
        s.wait_for("line7")
        s.type_line("cls")
        s.wait_until(lambda: "line7" not in s.text() and "[c:\\]" in s.text(), "the cleared screen")
        row, _ = s.cursor()
        if row > 1:
            raise HarnessError(f"the prompt after CLS is on row {row}:\n{s.text()}")
        s.type_line("exit")


def main(kesh):
    query_and_pause(kesh)
    no_pause_for_a_command(kesh)
    cls_homes_the_cursor(kesh)


if __name__ == "__main__":
    main_wrapper(main)
