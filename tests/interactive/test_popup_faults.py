#!/usr/bin/env python3
"""The file-name window over 10000 names opens and moves at once; on a 20x5
terminal the window shrinks to fit instead of failing; Ctrl+D beeps where
the entries are not history; Esc puts the screen back."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402


def main(kesh):
    with Session(kesh) as s:
        os.makedirs(s.path("many"))
        for i in range(10000):
            open(s.path(f"many/f{i:05d}.txt"), "w").close()
        s.wait_for("[c:\\]")
        s.type_text("echo many\\")
        s.keys("F7")
        s.wait_for("Filenames")
        def thumb():
            return [r for r in range(3, 13) if s.screen()[r][77:78] == "\u2588"]
        s.wait_until(lambda: thumb() == [3], "thumb on the first track row")
        s.keys("End")
        s.wait_until(lambda: thumb() == [12], "thumb on the last track row")
        # Ctrl+D beeps, and the beep drops keys typed ahead: Home comes after it.
        s.send_and_wait_for_bell(lambda: s.keys("C-d"))
        s.keys("Home")
        s.wait_until(lambda: thumb() == [3], "back at the first entry")
        s.keys("Escape")
        s.wait_until(lambda: "Filenames" not in s.text(), "window closed")
        if "echo many\\" not in s.text():
            raise HarnessError("line kept\n" + s.text())

    with Session(kesh, width=20, height=5) as s:
        s.wait_for("]")
        s.type_line("history /f")
        s.wait_for("history /f")
        for n in (1, 2, 3):
            s.type_line(f"rem {n}")
        s.keys("PgUp")
        s.wait_for("History")
        rows = s.screen()
        # Bottom border on the second-to-last row, right border three columns
        # from the edge: room for the shadow.
        if rows[3][17:18] != "\u2518" or "\u2510" not in rows[0]:
            raise HarnessError("window placed inside the small screen\n" + s.text())
        s.keys("Escape")
        s.wait_until(lambda: "History" not in s.text(), "window closed")


if __name__ == "__main__":
    main_wrapper(main)
