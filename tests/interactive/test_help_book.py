#!/usr/bin/env python3
"""The help book on a real terminal: HELP DIR opens the manual page at DIR
through man; without man LIST opens the build's text book at DIR, and a
HelpBook that names a text file opens that file at the topic's line; "DIR /?" and F1 show the short help text below the line and
editing goes on.
python3 test_help_book.py <path-to-kesh>"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import HarnessError, Session, main_wrapper  # noqa: E402

DIR_USAGE = "Usage : DIR [/A:-rhsda"


def first_lines(s, count):
    return s.text().split("\n")[:count]


def through_man(kesh):
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        s.type_line("help dir")
        # The page opens with DIR's heading on the first row.
        s.wait_until(lambda: first_lines(s, 1)[0].strip() == "DIR" and DIR_USAGE in s.text(),
                     "the manual page at DIR", detail=s.text)
        s.keys("q")
        s.wait_for(re.compile(r"\[c:\\\]\s*$"))
        # The shell gave the pager its LESS for that run only.
        s.type_line("echo [%less]")
        s.wait_for("[]")


def through_list(kesh):
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        s.type_line("path c:\\nowhere")  # no man: the plain-text book in LIST
        s.type_line("help copy")
        s.wait_until(lambda: first_lines(s, 2)[1].rstrip() == "COPY", "LIST at COPY", detail=s.text)
        if "kesh.txt" not in first_lines(s, 1)[0]:
            raise HarnessError("LIST's status line does not name the book:\n" + s.text())
        s.keys("Escape")
        s.wait_for(re.compile(r"\[c:\\\]\s*$"))


def own_text_book(kesh):
    # HelpBook names a plain-text file: LIST opens it at the topic's line.
    with Session(kesh, args=["//HelpBook=C:\\notes\\book.txt"]) as s:
        os.makedirs(s.path("notes"))
        with open(s.path("notes/book.txt"), "w") as f:
            f.write("My book\n\n" + "".join(f"filler {i}\n" for i in range(60)) + "Dir\nmy own words on DIR\n")
        s.wait_for("[c:\\]")
        s.type_line("help dir")
        s.wait_until(lambda: [line.rstrip() for line in first_lines(s, 3)[1:]] == ["Dir", "my own words on DIR"], "LIST at Dir of book.txt",
                     detail=s.text)
        s.keys("Escape")
        s.wait_for(re.compile(r"\[c:\\\]\s*$"))


def short_help(kesh):
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        s.type_line("dir /?")
        s.wait_for("Lists files and directories.")
        s.type_line("cls")
        s.type_text("dir /w")
        s.keys("F1")
        s.wait_for(DIR_USAGE)
        s.wait_for(re.compile(r"\[c:\\\]dir /w\s*$"))
        s.type_text("x")
        s.wait_for(re.compile(r"\[c:\\\]dir /wx\s*$"))


def main(kesh):
    through_man(kesh)
    through_list(kesh)
    own_text_book(kesh)
    short_help(kesh)


if __name__ == "__main__":
    main_wrapper(main)
