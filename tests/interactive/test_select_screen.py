#!/usr/bin/env python3
"""SELECT on a real terminal: "( )" runs one command per marked file in the
order of marking, "[ ]" one command with all names, Enter with nothing marked
takes the highlighted entry, "*" leaves directories alone, remarking gives a
later number, a long selection is refused, and a hostile file name stays one
argument."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402


def setup(s, names):
    for n in names:
        with open(s.path(n), "w") as f:
            f.write("x")
    s.wait_for("[c:\\]")


def lines_of(s, name):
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
        s.type_line("select echo [d\\*] > out2.log")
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
        s.type_line("select echo [*.dat]")
        s.wait_for("ENTER to run")
        s.keys("*", "Enter")
        s.wait_for("Command line too long")


def main(kesh):
    marking_order_and_forms(kesh)
    hostile_name_and_too_long(kesh)


if __name__ == "__main__":
    main_wrapper(main)
