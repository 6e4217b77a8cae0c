#!/usr/bin/env python3
"""Linux programs from the prompt: pipes between them, full-screen programs
that get the terminal (less, vim), exit codes as ErrorLevel, a program killed
by a signal; the shell's terminal modes come back after each."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402
from proc_util import kesh_in, run_line  # noqa: E402


def stty(s, name):
    run_line(s, f"stty -a > {name}")
    with open(s.path(name)) as f:
        return f.read()


def prompt_back(s, program):
    # Keys typed before the program ended would be read by the program.
    s.wait_until(lambda: s.text().rstrip().endswith("[c:\\]"), f"the prompt after {program}")


def main(kesh):
    with Session(kesh) as s:
        s.wait_for("[c:\\]")
        for name in ("b.txt", "a.txt"):
            with open(s.path(name), "w") as f:
                f.write(name + "\n")
        before = stty(s, "modes1")

        if "b.txt\na.txt\nx" not in run_line(s, "ls *.txt | sort -r & echo x | grep x"):
            raise HarnessError("pipes between programs:\n" + s.text())

        s.type_line("ls | less")
        s.wait_for("(END)")
        s.keys("q")
        prompt_back(s, "less")
        run_line(s, "echo after-less")

        s.type_line("vim -u NONE -N new.txt")
        s.wait_for("[New]")
        s.type_text("ihello from vim")
        s.keys("Escape")
        s.type_line(":wq")
        prompt_back(s, "vim")
        if "\nhello from vim" not in run_line(s, "cat new.txt"):
            raise HarnessError("vim did not write its file:\n" + s.text())

        run_line(s, "sh -c \"exit 9\"")
        if "level=9" not in run_line(s, "echo level=%?"):
            raise HarnessError("exit code as ErrorLevel:\n" + s.text())

        if "sh: Segmentation fault" not in run_line(s, "sh -c \"kill -SEGV $$\""):
            raise HarnessError("no report of the signal:\n" + s.text())
        if "level=139" not in run_line(s, "echo level=%?"):
            raise HarnessError("ErrorLevel after a signal:\n" + s.text())

        after = stty(s, "modes2")
        if before != after:
            raise HarnessError("terminal modes handed to programs changed:\n" + before + "\n" + after)
        s.type_line("exit 0")
        # The shell's process must end. (The tmux server now and then leaves
        # an ended pane process unreaped, so the pane's state is not waited for.)
        s.wait_until(lambda: not kesh_in(s, kesh), "the shell to end", timeout=30)
        dead, status = s.pane_dead()
        if dead and status not in (0, None):
            raise HarnessError(f"the shell ended with {status}")


if __name__ == "__main__":
    main_wrapper(main)
