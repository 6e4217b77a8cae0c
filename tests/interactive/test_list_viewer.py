#!/usr/bin/env python3
"""LIST on a real terminal: the status line, paging and its beeps, long lines
with and without wrapping, the search, hexadecimal mode, several files with B,
piped input spooled whole, the key map, the information box, F1 help, the
print header, and the screen given back after."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402


def write(s, name, data):
    with open(s.path(name), "wb") as f:
        f.write(data)


def wait_bell(s):
    """The terminal bell rang in the pane (the flag stays set: once per session)."""
    s.wait_until(lambda: s._tmux("display-message", "-p", "-t", "0", "#{window_bell_flag}").strip() == "1", "the bell")


def empty_file_and_paging(kesh):
    with Session(kesh) as s:
        write(s, "empty.txt", b"")
        write(s, "lines.txt", b"".join(b"line %d\n" % i for i in range(40)))
        s.wait_for("[c:\\]")
        s.type_line("echo before")
        s.type_line("list empty.txt")
        s.wait_for("Line 0        100%")
        s.keys("Escape")
        s.wait_for("[c:\\]list empty.txt")  # the old screen is back
        s.type_line("list lines.txt")
        s.wait_for("Line 0 ")
        s.keys("PageDown")
        s.wait_for("Line 23 ")
        if "line 23" not in s.text().split("\n")[1]:
            raise HarnessError("PgDn did not move by one page:\n" + s.text())
        s.keys("PageDown")  # 17 lines follow: already all on the screen
        wait_bell(s)
        s.wait_for("Line 23 ")
        s.keys("End")
        s.wait_for("line 39")
        s.keys("Home")
        s.wait_for("Line 0 ")
        # Down and Up scroll the terminal: every text row must still be right.
        s.keys("Down", "Down", "Up", "Down", "Down")
        s.wait_for("Line 3 ")
        s.wait_until(lambda: s.stripped_text().split("\n")[1:] == [f"line {i}" for i in range(3, 27)],
                     "the rows after scrolling")
        s.keys("Up")
        s.wait_for("Line 2 ")
        s.wait_until(lambda: s.stripped_text().split("\n")[1:] == [f"line {i}" for i in range(2, 26)],
                     "the rows after scrolling back")
        s.keys("Escape")
        s.wait_for("[c:\\]list lines.txt")


def long_lines(kesh):
    with Session(kesh) as s:
        write(s, "long.txt", b"a" * 595 + b"TAIL\r\n")
        s.wait_for("[c:\\]")
        s.type_line("list long.txt")
        s.wait_for("Col 0 ")
        s.keys("Right")
        s.wait_for("Col 8 ")
        # the first 511 characters are the first display line; 84 follow on the next
        if not s.text().split("\n")[2].startswith("a" * 76 + "TAIL"):
            raise HarnessError("the rest of a long line:\n" + s.text())
        s.keys(*(["Right"] * 62))
        s.wait_for("Col 504")
        if s.text().split("\n")[1] != "a" * 7 + " " * 73:
            raise HarnessError("horizontal scrolling:\n" + s.text())
        s.keys("Right")
        s.wait_for("Col 512")
        s.keys("Escape")
        s.wait_for("[c:\\]list long.txt")
        s.type_line("list /w long.txt")
        s.wait_for("Col 0 ")
        rows = s.text().split("\n")
        if not rows[1].startswith("a" * 80) or "TAIL" not in rows[8]:
            raise HarnessError("wrapped line:\n" + s.text())


def search(kesh):
    with Session(kesh) as s:
        write(s, "s.txt", b"".join(b"filler %d\n" % i for i in range(50)) + b"a\nc\nxx a-c yy\nstar * here\n")
        s.wait_for("[c:\\]")
        s.type_line("list s.txt")
        s.wait_for("Line 0 ")
        s.keys("f")
        s.wait_for("Find: ")
        s.type_line("a*c")
        s.wait_for("Line 52 ")  # not across the "a" and "c" lines 50 and 51
        s.keys("Home", "f")
        s.wait_for("Find: ")
        s.type_line("`*`")
        s.wait_for("Line 53 ")
        s.keys("n")
        s.wait_for("Not found--press a key to continue")
        s.keys("x")
        s.wait_for("Line 53 ")


def hex_mode(kesh):
    with Session(kesh) as s:
        write(s, "h.txt", b"A\tB\rC\nD")
        s.wait_for("[c:\\]")
        s.type_line("list /x h.txt")
        s.wait_for("0000 0000 41 09 42 0D 43 0A 44")
        if "A.B.C.D" not in s.text().split("\n")[1]:
            raise HarnessError("hex ASCII column:\n" + s.text())


def several_files_and_b(kesh):
    with Session(kesh) as s:
        for n in "123":
            write(s, f"f{n}.txt", b"file %s\n" % n.encode())
        s.wait_for("[c:\\]")
        s.type_line("list f*.txt")
        s.wait_for("file 1")
        s.keys("b")  # first file: a beep, no move
        wait_bell(s)
        s.keys("Escape")
        s.wait_for("file 2")
        s.keys("Escape")
        s.wait_for("file 3")
        s.keys("b")
        s.wait_for("file 2")
        s.keys("Escape")
        s.wait_for("file 3")
        s.keys("Escape")
        s.wait_for("[c:\\]list f*.txt")


def piped_input_whole(kesh):
    with Session(kesh) as s:
        data = b"".join(b"%06d\n" % i for i in range(28572))  # 200002 bytes
        write(s, "big.txt", data)
        s.wait_for("[c:\\]")
        s.type_line("type big.txt | list /s")
        s.wait_for("STDIN")
        s.keys("End")
        s.wait_for("028571")
        s.keys("Escape")
        s.wait_for("[c:\\]")


def key_directive_moves_find(kesh):
    with Session(kesh, args=("//ListFind=Ctrl-F",)) as s:
        write(s, "k.txt", b"one\ntwo\n")
        s.wait_for("[c:\\]")
        s.type_line("list k.txt")
        s.wait_for("Line 0 ")
        s.keys("C-f")
        s.wait_for("Find: ")


def faults(kesh):
    with Session(kesh, width=300, height=30) as s:
        write(s, "g.txt", b"".join(b"row %d\n" % i for i in range(100)))
        os.mkdir(s.path("adir"))
        s.wait_for("[c:\\]")
        s.type_line("list g.txt")
        s.wait_for("Line 0 ")
        write(s, "g.txt", b"short\n")  # shrinks while viewed
        s.keys("End")
        s.wait_for("short")
        if "row " in s.text():
            raise HarnessError("stale text after the file shrank:\n" + s.text())
        s.keys("Escape")
        s.wait_for("[c:\\]list g.txt")
        s.type_line("list adir")
        s.wait_for('SYS0002: The system cannot find the file specified.')
    with Session(kesh, width=1, height=1) as s:
        write(s, "t.txt", b"tiny\n")
        s.wait_until(lambda: s.shell_pids(), "the shell")
        s.type_line("list t.txt")
        s.keys("PageDown")  # nothing to page: one row only
        wait_bell(s)
        s.keys("End", "C-c")  # Ctrl+C ends LIST (no Esc that could run into the next line)
        s.type_line("echo %_? alive > alive.txt")
        s.wait_until(lambda: os.path.exists(s.path("alive.txt")) and open(s.path("alive.txt")).read().strip(),
                     "the shell after LIST")


def boxes_help_and_print(kesh):
    env = {"KESH_CLOCK": "frozen@2026-03-04 05:06:07", "TZ": "UTC"}
    with Session(kesh, args=("//Printer=C:\\out.prn",), env=env) as s:
        write(s, "b.txt", b"x" * 1234)
        write(s, "DESCRIPT.ION", b"b.txt A test file\r\n")
        os.utime(s.path("b.txt"), (1620284880, 1620284880))  # 2021-05-06 07:08 UTC (reading moves the access)
        write(s, "p.txt", b"one\ttab\ntwo\n")
        s.wait_for("[c:\\]")
        s.type_line("list b.txt")
        s.wait_for("Line 0 ")
        s.keys("i")
        s.wait_for("Press any key when ready...")
        box = s.stripped_text()
        for expected in ("File:         C:\\b.txt", "Description:  A test file", "Size:         1,234 bytes",
                         "Last Write:    5-06-21  07:08", "Last Access:  ", "Created:      "):
            if expected not in box:
                raise HarnessError(f"information box lacks {expected!r}:\n{box}")
        s.keys("x")
        s.wait_until(lambda: "Press any key" not in s.text(), "the box to close")
        s.keys("Escape")
        s.wait_for("[c:\\]list b.txt")
        # F1 shows the help on the screen even when standard output is redirected.
        s.type_line("list p.txt > help.out")
        s.wait_for("Line 0 ")
        s.keys("F1")
        s.wait_for("Usage : LIST [/A:-rhsda /HSWX]")
        s.wait_for("Press any key when ready...")
        s.keys("x")
        s.wait_for("Line 0 ")
        s.keys("p")
        s.wait_for("Print File or Page (F/P)? ")
        s.keys("f")
        expected = b"C:\\p.txt    3-04-26  05:06\n\none\ttab\ntwo\n"
        s.wait_until(lambda: os.path.exists(s.path("out.prn")) and open(s.path("out.prn"), "rb").read() == expected,
                     "the printed file", detail=lambda: repr(open(s.path("out.prn"), "rb").read()))
        s.keys("Escape")
        s.wait_for("[c:\\]list p.txt")
        if os.path.getsize(s.path("help.out")) != 0:
            raise HarnessError("the help went into the redirected output")
        s.type_line("echo piped | list /s")
        s.wait_for("STDIN")
        s.keys("i")
        s.wait_for("LIST is displaying the output of a pipe.")
        s.wait_for("Press any key when ready...")


def fat_information_box(kesh):
    with Session(kesh, env={"KESH_VOLUMES": "C=fs:FAT", "TZ": "UTC"}) as s:
        write(s, "f.txt", b"x" * 10)
        os.utime(s.path("f.txt"), (1620284880, 1620284880))
        s.wait_for("[c:\\]")
        s.type_line("list f.txt")
        s.wait_for("Line 0 ")
        s.keys("i")
        s.wait_for("Press any key when ready...")
        rows = [row.strip("│ ") for row in s.stripped_text().split("\n")[3:10]]
        if rows != ["File:  c:\\f.txt", "Desc:", "Size:  10 bytes", "Date:   5-06-21", "Time:  07:08", "",
                    "Press any key when ready..."]:
            raise HarnessError("the FAT information box:\n" + s.text())


def main(kesh):
    empty_file_and_paging(kesh)
    long_lines(kesh)
    search(kesh)
    hex_mode(kesh)
    several_files_and_b(kesh)
    piped_input_whole(kesh)
    key_directive_moves_find(kesh)
    faults(kesh)
    boxes_help_and_print(kesh)
    fat_information_box(kesh)


if __name__ == "__main__":
    main_wrapper(main)
