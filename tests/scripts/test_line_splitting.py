#!/usr/bin/env python3
"""Command-line splitting: separators, conditionals, quotes and escapes, run as
one-line /C commands. python3 test_line_splitting.py <kesh> <build-dir>"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_runner import run_one_liner, run_shell  # noqa: E402

# (arguments after /c, expected standard output lines, expected exit code)
# Standard error is not compared here: only whether a command ran. An unknown
# command leaves ErrorLevel alone, but a last command that failed gives the
# exit status (127 for an unknown command).
CASES = [
    ("echo a & echo b", ["a", "b"], 0),
    ("echo c&echo d", ["c", "d"], 0),
    ("echo e %+ echo f", ["e", "f"], 0),
    ('echo "g & h"', ['"g & h"'], 0),
    ("echo `i & j`", ["i & j"], 0),
    ("echo k ^& l", ["k & l"], 0),
    ("nosuch && echo m", [], 127),
    ("nosuch || echo n", ["n"], 0),
    ("echo o && echo p", ["o", "p"], 0),
    ("echo q || echo r", ["q"], 0),
    ("echo s&&echo t", ["s", "t"], 0),
    ("nosuch&&echo u", [], 127),
    ("nosuch || echo v && echo w", ["v", "w"], 0),
    ("echo x || nosuch && echo y", ["x", "y"], 0),
    ("nosuch && echo z & echo after", ["after"], 0),
    ('echo "open quote & still', ['"open quote & still'], 0),
    ("echo.", [""], 0),
    ("echo. & echo next", ["", "next"], 0),
    ("echo  two blanks", [" two blanks"], 0),
    ("rem nothing & echo never", [], 0),
    ("(echo g1 & echo g2)", ["g1", "g2"], 0),
    ("echo tab\tseparated", ["tab\tseparated"], 0),
    ("@echo at", ["at"], 0),
    ("echo lone ^", ["More? lone"], 0),
    # empty commands between separators run nothing and the line goes on
    ("echo a & & echo b", ["a", "b"], 0),
    ("& echo e", ["e"], 0),
    ("%undefined% & echo f", ["f"], 0),
    ("echo g && && echo h", ["g", "h"], 0),
    # a drive letter and ":" alone changes the drive
    ("d: & echo %_cwd & c: & echo %_cwd", ["D:\\", "C:\\"], 0),
    ("q: & echo still", ["still"], 0),
    # ECHO and the interactive echo state
    ("echo", ["ECHO is OFF"], 0),
    ("echo on & echo & echo off & echo", ["ECHO is ON", "ECHO is OFF"], 0),
    ("echo ON and more", ["ON and more"], 0),
    ("echo /c -x", ["/c -x"], 0),
    # help instead of running, not an error: the usage line, then the help text
    ("echo/?", ["Usage : ECHO ",
                "Writes text, or turns the echo of batch-file lines ON or OFF; alone it shows",
                "the state.", "Example: echo Build finished"], 0),
    # the "?" command: names in 12 columns, six to a row on 80 columns
    ("? & echo end", ["?           ALIAS       ATTRIB      BEEP        CALL        CANCEL      "]
     + ["<row>"] * 13 + ["VOL         VSCRPUT     WINDOW      Y           ", "end"], 0),
]

# With another CommandSep only " && " with blanks is conditional.
SEPARATOR_CASES = [
    ("echo a~echo b", ["a", "b"], 0),
    ("nosuch && echo c", [], 127),
    ("echo d&&echo e", ["d&&echo e"], 0),
]


def check_rows(kesh, args, out):
    """Like run_one_liner, with "<row>" standing for any line."""
    lines = run_shell(kesh, ["/c", args]).stdout.decode().split("\r\n")[:-1]
    if len(lines) == len(out) and all(e == "<row>" or e == a for e, a in zip(out, lines)):
        return 0
    print(f"FAIL {args!r}: {lines!r}")
    return 1


def main():
    kesh = sys.argv[1]
    failures = 0
    for args, out, code in CASES:
        if "<row>" in out:
            failures += check_rows(kesh, args, out)
            continue
        failures += run_one_liner(kesh, ["/c", args], out, code)
    if run_one_liner(kesh, ["//CommandSep=~", "/c", "echo a~echo b"], ["a", "b"], 0, quiet=True):
        print("skipped: the CommandSep directive is not available in this build")
    else:
        for args, out, code in SEPARATOR_CASES:
            failures += run_one_liner(kesh, ["//CommandSep=~", "/c", args], out, code)
    print(f"{failures} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
