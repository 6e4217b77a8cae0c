#!/usr/bin/env python3
"""SELECT on a real terminal: "( )" runs one command per marked file in the
order of marking, "[ ]" one command with all names, Enter with nothing marked
takes the highlighted entry, "*" leaves directories alone, remarking gives a
later number, a long selection is refused, and a hostile file name stays one
argument. The screen: the long-name and FAT layouts with size, date and time,
descriptions moved with Left/Right, ColorDir colours, SelectColors and
SelectStatBarColors; directories (with "." and ".." unless /H) and hidden
entries only with /A; L views the highlighted file, F1 shows the help, Ctrl+C
ends with result 3 and runs nothing, also between the commands it runs."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402


def setup(s, names):
    for n in names:
        with open(s.path(n), "w") as f:
            f.write("x")
    s.wait_for("[c:\\]")


def lines_of(s, name):
    # The redirection makes the file before the command writes to it: wait
    # until the shell is back at its prompt, then read.
    s.wait_for(re.compile(r"\[c:\\\]\s*$"))
    s.wait_until(lambda: os.path.exists(s.path(name)), name)
    with open(s.path(name)) as f:
        return [l.rstrip("\r\n") for l in f]


def marking_order_and_forms(kesh):
    with Session(kesh) as s:
        setup(s, ["a.txt", "b.txt", "c.txt"])
        os.mkdir(s.path("sub"))
        # marks c, a (unmark b after marking it: remarking gives a later number)
        s.type_line("select echo>>out1.log (*.txt)")
        s.wait_for("ENTER to run")
        for keys, marked in ((["Space"], 1), (["Space"], 2), (["Space"], 3),  # a 1, b 2, c 3
                             (["Home", "Space"], 2), (["Space"], 1),  # a and b unmarked
                             (["Up", "Space"], 2), (["Home", "Space"], 3)):  # b 4, a 5
            s.keys(*keys)
            s.wait_for("Marked: %4d files" % marked)
        s.wait_for("Marked:    3 files")
        s.keys("Enter")
        s.wait_for("[c:\\]")
        got = lines_of(s, "out1.log")
        if got != ['"c.txt"', '"b.txt"', '"a.txt"']:
            raise HarnessError(f"marking order: {got}")
        os.mkdir(s.path("d"))
        os.mkdir(s.path("d/sub"))
        for n in "abc":
            open(s.path(f"d/{n}.txt"), "w").close()
        s.type_line("select /a:-h echo [d\\*] > out2.log")
        s.wait_for("ENTER to run")
        s.keys("*")
        s.wait_for("Marked:    3 files")  # sub is left alone
        s.keys("Enter")
        got = lines_of(s, "out2.log")
        if len(got) != 1 or got[0].split() != ['"d\\a.txt"', '"d\\b.txt"', '"d\\c.txt"']:
            raise HarnessError(f"one command with all names: {got}")
        s.type_line("select echo>>out3.log (*.txt)")
        s.wait_for("ENTER to run")
        s.keys("Down", "Enter")
        if lines_of(s, "out3.log") != ['"b.txt"']:
            raise HarnessError("Enter with nothing marked")


def hostile_name_and_too_long(kesh):
    with Session(kesh) as s:
        setup(s, ["a&echo pwned>x.txt"] + ["n%03d_%s.dat" % (i, "y" * 40) for i in range(30)])
        s.type_line("select echo>>out.log (a*)")
        s.wait_for("ENTER to run")
        s.keys("Enter")
        got = lines_of(s, "out.log")
        if got != ['"a&echo pwned>x.txt"'] or os.path.exists(s.path("x.txt")):
            raise HarnessError(f"hostile name: {got} {os.listdir(s.tmp)}")
        # Quoting cannot hold a name with "%=" (the escape character once the
        # "%" is expanded) or a name ending in the escape character (it would
        # hide the closing quote and leave the next name unquoted): refused.
        for name in ("q%=", "q&echo pwned>y.txt", "q^"):
            open(s.path(name), "w").close()
        s.type_line("select echo>>out2.log [q*]")
        s.wait_for("ENTER to run")
        s.keys("*", "Enter")
        s.wait_for('SYS0123: The file name or directory name is not valid. "q%="')
        s.type_line("select echo>>out2.log [q?]")
        s.wait_for("ENTER to run")
        s.keys("Enter")
        s.wait_for('not valid. "q^"')
        expect(not os.path.exists(s.path("y.txt")) and not os.path.exists(s.path("out2.log")), "nothing ran", s)
        s.type_line("select echo [*.dat]")
        s.wait_for("ENTER to run")
        s.keys("*", "Enter")
        s.wait_for("Command line too long")


STAMP = time.mktime((2025, 1, 2, 15, 4, 0, 0, 0, -1))  # shown " 1-02-25  3:04p"


def make_files(s, files):
    """files: name -> size; a name ending in "/" is a directory."""
    for name, size in files.items():
        if name.endswith("/"):
            os.mkdir(s.path(name))
        else:
            with open(s.path(name), "w") as f:
                f.write("x" * size)
            os.utime(s.path(name), (STAMP, STAMP))
    s.wait_for("[c:\\]")


def expect(condition, what, s):
    if not condition:
        raise HarnessError(what + "; screen:\n" + s.text())


def entry_line(s, name):
    """The screen line of an entry (mark column dropped, trailing blanks kept)."""
    for line in s.screen()[2:]:
        if line[1:].startswith(name + " "):
            return line[1:]
    raise HarnessError(f"no line for {name!r}; screen:\n" + s.text())


def colour_of(colours, name):
    return next(v for k, v in colours.items() if k == name or k.startswith(name + " "))


def long_layout_colours_and_dots(kesh):
    with Session(kesh, args=["//AmPm=Yes"]) as s:
        make_files(s, {"d/": 0, "d/sub/": 0, "d/prog.exe": 1500, "d/notes.txt": 3, "d/.secret": 1})
        s.type_line("set colordir=exe:bright red;dirs:blue")
        s.type_line("select echo>>out.log (d)")
        s.wait_for("ENTER to run")
        row0 = s.screen()[0]
        expect(row0.startswith("  31 chars \u2502 Cursor keys select \u2502") and
               row0.rstrip().endswith("Page  1 of  1"), "row 0: " + repr(row0), s)
        # The long-name layout: the name in (80 - 35) columns, size, date, time.
        expect(entry_line(s, "prog.exe") == "prog.exe".ljust(45) + "     1500   1-02-25  3:04p".ljust(34),
               "long-name layout", s)
        expect(not any(n in s.text() for n in (" sub ", " . ", ".secret")), "without /A files only", s)
        colours = s.line_colours()
        expect(colour_of(colours, "notes.txt") == (False, 0, 7), "the highlight is the normal colour swapped", s)
        expect(colour_of(colours, "prog.exe")[:2] == (True, 1), "programs in bright red: %r" % colours, s)
        # A wider window: the name column grows with it.
        s._tmux("resize-window", "-t", "0", "-x", "100")
        s.wait_for(re.compile(r"^ prog\.exe {57}     1500 ", re.M))
        s._tmux("resize-window", "-t", "0", "-x", "80")
        s.keys("Escape")
        s.wait_for("[c:\\]")
        # /A brings the directories in, "." and ".." too unless /H.
        s.type_line("select /a:-h echo>>out.log (d)")
        s.wait_for("ENTER to run")
        expect(entry_line(s, "sub").startswith("sub".ljust(45) + " <DIR>   "), "a directory", s)
        expect(".secret" not in s.text(), "/A:-H leaves hidden entries out", s)
        colours = s.line_colours()
        expect(colour_of(colours, ".") == (False, 0, 7), "the first entry is highlighted", s)
        expect(colour_of(colours, "..")[:2] == (False, 4), "directories in blue: %r" % colours, s)
        expect(colour_of(colours, "notes.txt") == (False, 7, 0), "other files in the normal colour", s)
        s.keys("Escape")
        s.wait_for("[c:\\]")
        s.type_line("select /a:-h /h /d echo>>out.log (d)")
        s.wait_for("ENTER to run")
        expect(not any(l[1:].startswith(". ") or l[1:].startswith(".. ") for l in s.screen()[2:]),
               "/H hides . and ..", s)
        colours = s.line_colours()
        expect(colour_of(colours, "sub") == (False, 0, 7), "the first entry is highlighted", s)
        expect(colour_of(colours, "prog.exe") == (False, 7, 0), "/D: no ColorDir colours", s)
        s.keys("Escape")
        s.wait_for("[c:\\]")
        s.type_line("select /a:-d echo>>out.log (d)")
        s.wait_for("ENTER to run")
        entry_line(s, ".secret")
        expect("sub" not in s.text(), "/A:-D leaves the directories out", s)
        s.keys("Escape")
        s.wait_for("[c:\\]")
        expect(not os.path.exists(s.path("out.log")), "Esc runs nothing", s)


def fat_layout_and_description_offset(kesh):
    description = "".join("d%d%s" % (i, str(i) * 6) for i in range(8))  # d0000000d1111111...
    for env, switch in (({}, "/z "), ({"KESH_VOLUMES": "C=fs:FAT,label:FATDISK,free:100,unit:512"}, "")):
        with Session(kesh, env=env, args=["//AmPm=Yes"]) as s:
            make_files(s, {"notes.txt": 20, "a very long file name.txt": 2})
            with open(s.path("DESCRIPT.ION"), "w") as f:
                f.write("notes.txt %s\n" % description)
            s.type_line("select %secho (*.txt)" % switch)
            s.wait_for("ENTER to run")
            # 12 name columns (a longer name cut with the mark), then the
            # description cut to the screen with the mark at its end.
            if switch:
                expect(entry_line(s, "a very long\u25ba").startswith("a very long\u25ba" + "%9d" % 2), "/Z", s)
            line = entry_line(s, "notes.txt")
            expect(line == "notes.txt".ljust(12) + "%9d   1-02-25  3:04p " % 20 + description[:39] + "\u25ba",
                   "the FAT layout: " + repr(line), s)
            s.send_and_wait_for_bell(lambda: s.keys("Left"))  # already at offset 0
            s.keys("Right")
            s.wait_for(" 3:04p d1111111d2222222")
            s.keys("Right", "Right", "Left")
            s.wait_for(" 3:04p d2222222d3333333")
            s.keys("Escape")
            s.wait_for("[c:\\]")


def select_colour_settings(kesh):
    with Session(kesh, shell=True) as s:
        with open(s.path("KESH.INI"), "w") as f:
            f.write("SelectColors=bright white on blue\nSelectStatBarColors=yellow on red\n")
        for name in ("a.txt", "b.txt"):
            open(s.path(name), "w").close()
        s.type_line(s.kesh)
        s.wait_for("[c:\\]")
        s.type_line("select echo (*.txt)")
        s.wait_for("ENTER to run")
        colours = s.line_colours()
        expect(colour_of(colours, s.screen()[0].strip()) == (False, 3, 1), "the status row: %r" % colours, s)
        expect(colour_of(colours, "echo (*.txt)") == (True, 7, 4), "row 1 in SelectColors", s)
        expect(colour_of(colours, "a.txt") == (False, 3, 1), "the highlight in SelectStatBarColors", s)
        expect(colour_of(colours, "b.txt") == (True, 7, 4), "entries in SelectColors", s)
        s.keys("Escape")
        s.wait_for("[c:\\]")


def view_help_and_ctrl_c(kesh):
    with Session(kesh) as s:
        make_files(s, {"a.txt": 0, "b.txt": 0, "sub/": 0})
        with open(s.path("b.txt"), "w") as f:
            f.write("first line of b\n")
        s.type_line("select /a:-h echo>>out.log (*)")
        s.wait_for("ENTER to run")
        s.send_and_wait_for_bell(lambda: s.keys("l"))  # ".", a directory, comes first
        s.keys("End", "l")
        s.wait_for("first line of b")
        s.wait_for("Commands: BFGHINPWX")
        s.keys("Escape")
        s.wait_for("ENTER to run")
        s.keys("F1")
        s.wait_for("Press any key when ready...")
        s.wait_for("Usage : SELECT")
        s.keys("x")
        s.wait_for("ENTER to run")
        s.keys("Space")
        s.wait_for("Marked:    1 files")
        s.keys("C-c")
        s.wait_for("[c:\\]")
        s.type_line("echo result %_?")
        s.wait_for("result 3")
        expect(not os.path.exists(s.path("out.log")), "Ctrl+C runs nothing", s)
        # Ctrl+C in the first of the commands run: the others do not run.
        with open(s.path("slow.btm"), "w") as f:
            f.write("echo>>out.log %1\r\ndelay 30\r\n")
        s.type_line("select slow (*.txt)")
        s.wait_for("ENTER to run")
        s.keys("*", "Enter")
        s.wait_for("delay 30")
        s.keys("C-c")
        s.wait_for("(Y/N/A) :")
        s.type_text("y")
        s.wait_for(re.compile(r"\[c:\\\]\s*$"))
        s.type_line("echo after commands %_?")
        s.wait_for("after commands 3")
        if lines_of(s, "out.log") != ['"a.txt"']:
            raise HarnessError("the commands after a Ctrl+C ran")


def description_filter_and_case(kesh):
    with Session(kesh) as s:
        make_files(s, {"d/": 0, "d/keep1.txt": 1, "d/keep2.txt": 1, "d/drop.txt": 1})
        with open(s.path("d/DESCRIPT.ION"), "w") as f:
            f.write("keep1.txt to keep\nkeep2.txt keep this\ndrop.txt other\n")
        s.type_line('select /i"*keep*" /e echo [d\\*.txt] > out.log')
        s.wait_for("ENTER to run")
        s.keys("*", "Enter")
        got = lines_of(s, "out.log")
        if len(got) != 1 or got[0].split() != ['"d\\KEEP1.TXT"', '"d\\KEEP2.TXT"']:
            raise HarnessError(f"/I and /E: {got}")


def main(kesh):
    marking_order_and_forms(kesh)
    hostile_name_and_too_long(kesh)
    long_layout_colours_and_dots(kesh)
    fat_layout_and_description_offset(kesh)
    select_colour_settings(kesh)
    view_help_and_ctrl_c(kesh)
    description_filter_and_case(kesh)


if __name__ == "__main__":
    main_wrapper(main)
