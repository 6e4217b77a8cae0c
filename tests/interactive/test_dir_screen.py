#!/usr/bin/env python3
"""DIR on a real terminal: /P pauses after each page (another key goes on, Esc
ends with result 3), ColorDir colours entries by extension and attribute (the
first fitting group wins), /R cuts descriptions to the screen with a mark,
and names with control characters cannot steer the terminal. (Ctrl+C in a
long listing is a script test: on a terminal the listing ends before a key
can reach it.)"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402
from proc_util import run_line  # noqa: E402

PAGE_PROMPT = "Press ESC to quit or another key to continue..."


def expect(condition, what, s):
    if not condition:
        raise HarnessError(what + "; screen:\n" + s.text())


def list_and_wait(s, command, mark):
    """Runs command on a cleared screen and waits for its listing to be whole:
    a name alone can be on the screen early (from the listing before, or
    drawn ahead of the others); the mark echoed after it cannot."""
    s.type_line(f"cls & {command} & echo {mark}")
    return s.wait_for(re.compile(f"(?m)^{mark}$"))


def colours_of_lines(s):
    """(bold, foreground) at the start of each line of the screen."""
    return {text: state[:2] for text, state in s.line_colours().items()}


def paging(kesh):
    with Session(kesh) as s:
        os.mkdir(s.path("many"))
        for i in range(60):
            open(s.path("many/f%02d.txt" % i), "w").close()
        s.wait_for("[c:\\]")
        s.type_line("cls & dir /p /b many")
        s.wait_for(PAGE_PROMPT)
        lines = s.stripped_text().split("\n")
        expect(lines[23] == "f23.txt" and lines[24].startswith(PAGE_PROMPT), "a page is 24 lines", s)
        s.type_text(" ")
        s.wait_for(re.compile(r"f47\.txt\n" + re.escape(PAGE_PROMPT)))
        s.keys("Escape")
        s.wait_for(re.compile(r"\[c:\\\]\s*$"))
        expect("f48.txt" not in s.text(), "Esc ended the listing", s)
        s.type_line("echo result %?")
        s.wait_for("result 3")
        s.type_line("exit 0")
        s.wait_exit()


def colours(kesh):
    with Session(kesh) as s:
        os.mkdir(s.path("c"))
        os.mkdir(s.path("c/x.exe"))
        os.mkdir(s.path("c/plain"))
        for name in ("prog.exe", "tool.com", "notes.txt"):
            open(s.path("c/" + name), "w").close()
        s.wait_for("[c:\\]")
        run_line(s, "set colordir=exe com:bright red on black;dirs:blue on black")
        list_and_wait(s, "dir /b c", "listed-1")
        colour = colours_of_lines(s)
        expect(colour["prog.exe"] == (True, 1), "programs in bright red: %r" % colour, s)
        expect(colour["tool.com"] == (True, 1), "com files in bright red: %r" % colour, s)
        expect(colour["x.exe"] == (True, 1), "a directory x.exe takes the first fitting colour: %r" % colour, s)
        expect(colour["plain"] == (False, 4), "directories in blue: %r" % colour, s)
        expect(colour["notes.txt"] == (False, None), "other files in the default colour: %r" % colour, s)
        list_and_wait(s, "dir /b /d c", "listed-2")
        expect(set(colours_of_lines(s).values()) == {(False, None)}, "/D lists without colours", s)
        s.type_line("exit 0")
        s.wait_exit()


def cut_descriptions_and_odd_names(kesh):
    env = {"KESH_VOLUMES": "C=fs:FAT,label:FATDISK,free:100,unit:512"}
    with Session(kesh, env=env) as s:
        with open(s.path("long.txt"), "w") as f:
            f.write("x")
        with open(s.path("DESCRIPT.ION"), "w") as f:
            f.write("long.txt " + "word " * 30 + "\n")
        open(s.path("bad\x1b[31mname"), "w").close()
        s.wait_for("[c:\\]")
        line = list_and_wait(s, "dir /r /k /m long.txt", "listed-3")
        shown = next(l for l in line.split("\n") if l.startswith("long.txt"))
        expect(shown.endswith(" word word\u25ba") and len(shown) == 79, "cut at the screen width: " + repr(shown), s)
        s.type_line("cls & dir /b /k /m bad*")
        s.wait_for("bad?[31mname")
        raw = s._tmux("capture-pane", "-p", "-e", "-t", "0")
        expect("\x1b[31m" not in raw, "a name's escape sequence reached the terminal", s)
        s.type_line("exit 0")
        s.wait_exit()


def test(kesh):
    paging(kesh)
    colours(kesh)
    cut_descriptions_and_odd_names(kesh)


if __name__ == "__main__":
    main_wrapper(test)
