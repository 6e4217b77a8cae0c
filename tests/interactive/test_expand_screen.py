#!/usr/bin/env python3
"""The screen variables on a real terminal: the colours of the cell at the
cursor after the screen was cleared in a colour, and the screen size."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402


def screen_variables(kesh):
    with Session(kesh, width=80, height=25) as s:
        s.wait_for("[c:\\]")
        s.type_line("cls bright yellow on blue")
        s.wait_until(lambda: "cls bright" not in s.text(), "the screen cleared by CLS")
        s.wait_for("[c:\\]")
        # A windowed session names the four bits of each colour.
        s.type_line("echo fg=%_fg bg=%_bg size=%_columns,%_rows")
        s.wait_for("fg=Bri Yel bg=Blu size=80,25")
        s.type_line("cls white on black")
        s.wait_until(lambda: "cls white" not in s.text(), "the screen cleared again")
        s.type_line("echo fg=%_fg bg=%_bg")
        s.wait_for("fg=Whi bg=Bla")
        s.type_line("exit")
        s.wait_exit()


def cursor_after_typed_lines(kesh):
    """_row and _column follow what the line input echoed, with the editor and
    with the terminal's own line input alike, line after line."""
    for env in ({}, {"TERM": "dumb"}):
        with Session(kesh, width=80, height=25, env=env) as s:
            s.wait_for("[c:\\]")
            for n in range(3):
                s.type_line("echo at%d %%_row,%%_column" % n)
                s.wait_for(re.compile(r"(?m)^at%d " % n))  # the output, not the typed line
            lines = s.stripped_text().split("\n")
            for n in range(3):
                row = next(i for i, l in enumerate(lines) if l.startswith("at%d " % n))
                if lines[row] != "at%d %d,0" % (n, row):
                    raise HarnessError("TERM %r: %r on row %d" % (env.get("TERM"), lines[row], row))
            s.type_line("exit")
            s.wait_exit()


def main(kesh):
    screen_variables(kesh)
    cursor_after_typed_lines(kesh)


if __name__ == "__main__":
    main_wrapper(main)
