#!/usr/bin/env python3
"""Linux programs from the prompt: pipes between them, full-screen programs
that get the terminal (less, vim), exit codes as ErrorLevel, a program killed
by a signal; the shell's terminal modes come back after each."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402


def stty(s, name):
    s.type_line(f"stty -a > {name}")
    s.type_line(f"echo saved-{name}")
    s.wait_for(f"\nsaved-{name}")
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

        s.type_line("ls *.txt | sort -r & echo x | grep x")
        s.wait_for("b.txt\na.txt\nx")

        s.type_line("ls | less")
        s.wait_for("(END)")
        s.keys("q")
        prompt_back(s, "less")
        s.type_line("echo after-less")
        s.wait_for("\nafter-less")

        s.type_line("vim -u NONE -N new.txt")
        s.wait_for("[New]")
        s.type_text("ihello from vim")
        s.keys("Escape")
        s.type_line(":wq")
        prompt_back(s, "vim")
        s.type_line("cat new.txt")
        s.wait_for("\nhello from vim")

        s.type_line("sh -c \"exit 9\"")
        s.type_line("echo level=%?")
        s.wait_for("level=9")

        s.type_line("sh -c \"kill -SEGV $$\"")
        s.wait_for("sh: Segmentation fault")
        s.type_line("echo level=%?")
        s.wait_for("level=139")

        after = stty(s, "modes2")
        if before != after:
            raise HarnessError("terminal modes handed to programs changed:\n" + before + "\n" + after)
        s.type_line("exit 0")
        if s.wait_exit() != 0:
            raise HarnessError("the shell did not end cleanly")


if __name__ == "__main__":
    main_wrapper(main)
