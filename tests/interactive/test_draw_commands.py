#!/usr/bin/env python3
"""DRAWBOX, DRAWHLINE and DRAWVLINE on a real screen: the frame characters,
the joins where lines cross, fill and shadow colours, zoom, the cursor left
where it was, and the usage for positions off the screen."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402
from proc_util import run_line  # noqa: E402

PROMPT = "[c:\\]"
USAGE = ("Usage : DRAWBOX top left bottom right style [BRI][BLI] fg ON [BRI] bg [FILL bg]"
         " [SHA] [ZOOM]")


def escaped_row(s, row):
    return s._tmux("capture-pane", "-p", "-e", "-N", "-t", "0").split("\n")[row]


def expect(cond, what, s):
    if not cond:
        raise HarnessError(what + "\n" + s.text())


def main(kesh):
    with Session(kesh) as s:
        s.wait_for(PROMPT)
        run_line(s, "cls")
        s.type_line("drawbox 9 2 13 20 1 white on blue & drawbox 9 20 13 30 2 white on black fill red sha"
                    " & drawhline 11 0 40 2 white on black & drawvline 6 11 12 1 white on black"
                    " & drawbox 18 4 23 40 2 bright yellow on black fill bri blue zoom")
        s.wait_until(lambda: s.screen()[23][4:5] == "\u255a", "zoomed box drawn")
        rows = s.screen()
        # Single corners; a double box whose left side lies on the single box's
        # right side; the crossings take the joined characters.
        expect(rows[9][2] == "\u250c" and rows[13][2] == "\u2514", "single corners", s)
        expect(rows[9][30] == "\u2557" and rows[13][30] == "\u255d", "double corners", s)
        expect(rows[11][2] == "\u256a", "double line across a single side gives 216", s)
        expect(rows[11][11] == "\u256a", "double line across a single vertical line", s)
        expect(rows[13][11] == "\u253c" and rows[9][11] == "\u253c", "vertical line across single sides", s)
        expect(rows[11][0:2] == "\u2550\u2550" and rows[11][39] == "\u2550", "plain double line", s)
        expect(rows[18][4] == "\u2554" and rows[23][40] == "\u255d", "zoomed box to its final size", s)
        inside = escaped_row(s, 20)
        expect("\x1b[104m" in inside or "\x1b[5m" in inside or "\x1b[44m" in inside, "bright blue fill", s)
        expect("\x1b[41m" in escaped_row(s, 10), "red fill", s)
        row, col = s.cursor()
        expect(s.screen()[row].startswith(PROMPT) and col == len(PROMPT), "cursor on the next prompt", s)

        for bad in ("drawbox 3 2 7 200 1 white on blue", "drawbox 3 2 7 20 1 mauve on blue",
                    "drawbox 3 2 7 20 1 white"):
            run_line(s, "cls")
            run_line(s, bad)
            got = s.stripped_text().replace("\n", " ")
            expect(USAGE in got, repr(got) + "\n" + repr(USAGE) + "\n" +
                   "usage for " + bad, s)
        run_line(s, "cls")
        run_line(s, "drawvline 30 0 3 1 white on black")
        expect("Usage : DRAWVLINE row col len style" in s.text(), "line off the screen", s)


if __name__ == "__main__":
    main_wrapper(main)
