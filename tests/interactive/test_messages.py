#!/usr/bin/env python3
"""Questions and output paging on a real terminal: a yes/no question echoes
the accepted key (rejected keys are covered by the unit tests: a rejected key
discards the keys typed after it, so typing ahead here would race) and goes
to standard error when standard output is a file; a paged listing pauses
after a full page and Esc cancels it."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402

PAGE_PROMPT = "Press ESC to quit or another key to continue..."


def question(kesh):
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        s.type_line('?"Go on" echo went')
        s.wait_for("Go on (Y/N)?")
        s.type_text("y")
        s.wait_for(re.compile(r"Go on \(Y/N\)\? Y\nwent\n"))
        s.type_line('?"Again" echo not run')
        s.wait_for("Again (Y/N)?")
        s.type_text("n")
        s.wait_for(re.compile(r"Again \(Y/N\)\? N\n"))
        s.type_line("echo done")
        s.wait_for(re.compile(r"\ndone\n"))
        if s.text().count("not run") != 1:
            raise HarnessError("a command answered with N ran:\n" + s.text())
        s.type_line("exit 0")
        s.wait_exit()


def question_with_output_redirected(kesh):
    """Standard output is a file, standard input the terminal: the question
    goes to standard error, where the user sees it, and not into the file."""
    with Session(kesh, shell=True) as s:
        out = s.path("out.txt")
        s.type_line(f"{s.kesh} > {out}; echo DONE-$?")

        def written():
            with open(out, "rb") as f:
                return f.read()

        s.wait_until(lambda: os.path.exists(out) and written().endswith(b"[c:\\]"), "the prompt in the file")
        s.type_line('?"Go on" echo went')
        s.wait_for("Go on (Y/N)? ")
        s.type_text("y")
        s.wait_for("Go on (Y/N)? Y")
        s.type_line("exit 0")
        s.wait_for("DONE-0")
        data = written()
        if b"(Y/N)" in data or b"]went\r\n" not in data:
            raise HarnessError(f"the file holds {data!r}")


def paging(kesh):
    variables = {f"PAGED{i:02d}": "x" for i in range(60)}
    with Session(kesh, env=variables, height=25) as s:
        s.wait_for("[c:\\]")
        s.type_line("set /p")
        s.wait_for(PAGE_PROMPT)
        shown = sum(1 for line in s.screen() if line.startswith("PAGED"))
        s.keys("Space")
        s.wait_until(lambda: s.text().count(PAGE_PROMPT) == 1 and sum(
            1 for line in s.screen() if line.startswith("PAGED")) > shown, "the second page")
        s.keys("Escape")
        s.wait_until(lambda: PAGE_PROMPT not in s.text() and "[c:\\]" in s.text().split("PAGED")[-1],
                     "the shell's prompt in place of the pause")
        s.type_line("echo still here")
        s.wait_for("still here")
        s.type_line("exit 0")
        s.wait_exit()


def ctrl_c_at_question_and_pause(kesh):
    """Ctrl+C while a question or a paging pause waits for a key cancels the
    command there and then: "^C", the rest of the line dropped, one prompt."""
    variables = {f"PAGED{i:02d}": "x" for i in range(60)}
    with Session(kesh, env=variables, height=25) as s:
        s.wait_for("[c:\\]")
        s.type_line('?"Stop" echo never-ran & echo never-either')
        s.wait_for("Stop (Y/N)? ")
        s.keys("C-c")
        s.wait_for(re.compile(r"Stop \(Y/N\)\? \^C\n\n\[c:\\\]$", re.M))
        s.type_line("set /p & echo after-listing")
        s.wait_for(PAGE_PROMPT)
        s.keys("C-c")
        s.wait_for(re.compile(r"^\^C *\n\n\[c:\\\]$", re.M))
        s.type_line("echo marker")
        s.wait_for(re.compile(r"\nmarker\n"))
        for unwanted in ("never-ran", "never-either", "PAGED59=x", "after-listing"):
            if re.search(f"^{unwanted}$", s.stripped_text(), re.M):
                raise HarnessError(f"{unwanted!r} shows after Ctrl+C:\n" + s.text())
        s.type_line("exit 0")
        s.wait_exit()


def main(kesh):
    question(kesh)
    question_with_output_redirected(kesh)
    paging(kesh)
    ctrl_c_at_question_and_pause(kesh)


if __name__ == "__main__":
    main_wrapper(main)
