#!/usr/bin/env python3
"""The history window over 50 lines in a 12-row window: the scroll bar's
thumb, the moving keys, the view offset, deleting from the shared history,
Enter, Ctrl+Enter, Esc and Ctrl+C, and the covered screen put back exactly."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402
from proc_util import run_line  # noqa: E402

PROMPT = "[c:\\]"
LONG = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ"
# The default window: frame rows 1 to 14, columns 40 to 77; inner rows 2 to 13;
# the scroll bar in column 77 with the track on rows 3 to 12.
TOP, LEFT, RIGHT, INNER = 1, 40, 77, 12


def escaped(s):
    """The screen with its colour sequences (blanks at the line ends dropped:
    tmux counts erased cells as written)."""
    out = s._tmux("capture-pane", "-p", "-e", "-N", "-t", "0")
    return [line.rstrip(" ") for line in out.split("\n")[: s.height]]


def expect(cond, what, s):
    if not cond:
        raise HarnessError(what + "\n" + s.text())


def inner_row(s, i):
    return s.screen()[TOP + 1 + i][LEFT + 1:RIGHT]


def thumb_row(s):
    rows = [r for r in range(TOP + 2, TOP + INNER) if s.screen()[r][RIGHT:RIGHT + 1] == "\u2588"]
    return rows[0] if len(rows) == 1 else rows


def wait_selected(s, row, entry, thumb):
    """Waits until the highlighted row shows entry and the thumb is on thumb."""
    def ok():
        line = escaped(s)[row]
        return f"entry {entry:02d}" in s.screen()[row] and thumb_row(s) == thumb and \
            re.search(r"\x1b\[37m\x1b\[40m[^\x1b]*entry " + f"{entry:02d}", line)
    s.wait_until(ok, f"entry {entry} highlighted on row {row}, thumb on row {thumb}")
    expect(s.cursor() == (row, LEFT + 1), f"cursor at the start of row {row}", s)


def main(kesh):
    with Session(kesh, args=["//History=8192"]) as s:
        with open(s.path("hist.txt"), "w") as f:
            for i in range(1, 51):
                f.write(f"echo entry {i:02d} {LONG}\n")
        s.wait_for(PROMPT)
        run_line(s, "echo " + "covered text " * 5)
        run_line(s, "history /f & history /r hist.txt")
        before, cursor = escaped(s), s.cursor()

        s.keys("PgUp")
        s.wait_for("History")
        frame = s.screen()
        expect(frame[TOP][LEFT] == "\u250c" and frame[TOP + INNER + 1][RIGHT] == "\u2518", "single frame", s)
        expect(frame[TOP + 1][RIGHT] == "\u2191" and frame[TOP + INNER][RIGHT] == "\u2193", "arrows", s)
        expect("\u2591" in frame[TOP + 2][RIGHT], "track", s)
        wait_selected(s, TOP + INNER, 50, TOP + INNER - 1)

        s.keys("Home")
        wait_selected(s, TOP + 1, 1, TOP + 2)
        s.keys("PgDn")  # one window height less one: entry 12, thumb on track row 3
        wait_selected(s, TOP + 12, 12, TOP + 4)
        s.keys("Down")  # scrolls by one row
        wait_selected(s, TOP + 12, 13, TOP + 4)
        expect("entry 02" in inner_row(s, 0), "view scrolled by one row", s)
        s.keys("End")
        wait_selected(s, TOP + INNER, 50, TOP + INNER - 1)
        s.keys("Up")  # entry 49 of 50: one track row above the last
        wait_selected(s, TOP + INNER - 1, 49, TOP + INNER - 2)
        s.keys("PgUp")  # entry 38 on the first inner row
        wait_selected(s, TOP + 1, 38, TOP + 9)

        s.keys("Right", "Right")  # each entry from its 9th character
        s.wait_until(lambda: inner_row(s, 0).startswith("ry 38 abc"), "view offset 8")
        s.keys("Left")
        s.wait_until(lambda: inner_row(s, 0).startswith(" entry 38 abc"), "view offset 4")

        s.keys("C-d")  # deletes entry 38 from the history itself
        s.wait_until(lambda: inner_row(s, 0).startswith(" entry 39"), "entry 38 gone from the window")
        s.keys("Escape")
        s.wait_until(lambda: escaped(s) == before, "the covered screen exactly back",
                     detail=lambda: repr([(a, b) for a, b in zip(before, escaped(s)) if a != b][:3]))
        expect(s.cursor() == cursor, "cursor back", s)

        run_line(s, "history > list.txt")
        with open(s.path("list.txt")) as f:
            listed = f.read()
        expect("entry 38" not in listed and "entry 37" in listed, "entry 38 deleted from the history", s)

        s.keys("PgUp")
        s.wait_for("History")
        s.keys("Up", "C-c")  # a break abandons the line and restores the screen
        s.wait_until(lambda: "History" not in s.text() and "\u2518" not in s.text(), "window closed by Ctrl+C")

        run_line(s, "cls")
        s.keys("PgUp")
        s.wait_for("History")
        s.keys("Up")  # the history now ends with "history > list.txt", then "cls"
        s.wait_until(lambda: "history > list.txt" in s.text() and thumb_row(s) == TOP + INNER - 2, "moved up")
        s.keys("Up", "Up", "Enter")
        s.wait_for("entry 49 " + LONG)

        s.keys("PgUp")
        s.wait_for("History")
        s.keys("Up", "C-j")  # Ctrl+Enter: onto the line, not run
        s.wait_until(lambda: "History" not in s.text(), "window closed by Ctrl+Enter")
        row = s.cursor()[0]
        expect(s.screen()[row].startswith(PROMPT + "echo entry 4") and s.stripped_text().count("\nentry 4") == 1,
               "Ctrl+Enter puts the entry on the line without running it", s)


if __name__ == "__main__":
    main_wrapper(main)
