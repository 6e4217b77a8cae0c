#!/usr/bin/env python3
"""@readscr and @select on a real terminal: cells read at fixed positions and
relative to the cursor, a choice made in @select's window, and Ctrl+C in that
window abandoning the whole line with the screen put back."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402

PROMPT = "[c:\\]"
LINES = ["alpha", "bravo", "charlie", "delta"]
TITLE = "\u2500Pick\u2500"  # in the frame, not in the typed line


def expect(cond, what, s):
    if not cond:
        raise HarnessError(what + "\n" + s.text())


def read_screen(s):
    s.type_line("cls")
    s.wait_until(lambda: "cls" not in s.text(), "the screen cleared")
    s.type_line("echo HELLOWORLD")
    s.wait_until(lambda: "HELLOWORLD" in s.screen(), "the marker")
    s.wait_until(lambda: s.screen()[s.cursor()[0]] == PROMPT, "the next prompt")
    marker, prompt = s.screen().index("HELLOWORLD"), s.cursor()[0]
    # The typed line expands with the cursor at the start of the row below the prompt.
    up = marker - (prompt + 1)
    s.type_line(f"echo /%@readscr[{marker},0,5]/%@readscr[-1,+0,5]/%@readscr[{up} +6,4]/%@readscr[+0,+0,1]/")
    s.wait_until(lambda: s.screen()[prompt + 1].startswith("/"), "the cells read")
    expect(s.screen()[prompt + 1].rstrip() == "/HELLO/[c:\\]/ORLD/ /", "cells at fixed and relative positions", s)


def select_choice(s):
    s.type_line("cls")
    s.wait_until(lambda: "cls" not in s.text(), "the screen cleared")
    s.type_line("echo chose=%@select[list.txt,2,5,10,40,Pick]")
    s.wait_until(lambda: TITLE in s.screen()[2] and "\u2502delta" in s.text(), "the window with the file's lines")
    s.keys("Down")
    s.keys("Down")
    s.keys("Enter")
    s.wait_for("chose=charlie")
    expect(TITLE not in s.text(), "the window closed", s)


def select_break(s):
    s.type_line("cls")
    s.wait_until(lambda: "cls" not in s.text(), "the screen cleared")
    s.type_line("echo covered text covered text covered text covered text")
    s.wait_until(lambda: any(line.startswith("covered") for line in s.screen()), "the text the window will cover")
    row = next(i for i, line in enumerate(s.screen()) if line.startswith("covered"))
    before = s.screen()[row]
    s.type_line("echo before %@select[list.txt,0,5,8,40,Pick] & echo after")
    s.wait_until(lambda: TITLE in s.screen()[0] and "\u2502delta" in s.text(), "the window")
    s.keys("C-c")
    s.wait_until(lambda: TITLE not in s.text(), "the window closed")
    s.type_line("echo next-line")
    s.wait_for(re.compile(r"^next-line$", re.M))
    text = s.stripped_text()
    expect("before" not in text.replace("echo before", ""), "the abandoned line printed nothing", s)
    expect("after" not in text.replace("& echo after", ""), "the rest of the line was abandoned", s)
    expect(s.screen()[row] == before, "the covered row put back", s)


def main(kesh):
    with Session(kesh, width=120, height=25) as s:
        with open(s.path("list.txt"), "w") as f:
            f.write("\n".join(LINES) + "\n")
        s.wait_for(PROMPT)
        read_screen(s)
        select_choice(s)
        select_break(s)
        s.type_line("exit")
        s.wait_exit()


if __name__ == "__main__":
    main_wrapper(main)
