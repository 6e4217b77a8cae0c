#!/usr/bin/env python3
"""Directory navigation and the file commands on a real terminal: CD moves the
shell and the programs it starts, the prompt follows with the case on disk;
TYPE of binary data leaves the terminal usable; TYPE /P counts a long line as
the screen lines it takes; Ctrl+C in GLOBAL, EXCEPT and FFIND puts back the
directory, the attributes and the shell's descriptors."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402


def open_descriptors(s):
    (pid,) = s.shell_pids()[:1] or (None,)
    return sorted(os.listdir(f"/proc/{pid}/fd")) if pid else []


def cd_moves_the_shell_and_its_programs(kesh):
    with Session(kesh) as s:
        os.makedirs(s.path("Projects/Alpha"))
        s.wait_for("[c:\\]")
        # The default prompt "[$p]" shows the directory in lower case; CD and
        # "$P" show it as it is on disk.
        s.type_line("cd projects\\ALPHA")
        s.wait_for("[c:\\projects\\alpha]")
        s.type_line("pwd")
        s.wait_for(s.path("Projects/Alpha") + "\n")
        s.type_line("cd")
        s.wait_for("\nC:\\Projects\\Alpha\n")
        s.type_line("set prompt=$P$g")
        s.wait_for("C:\\Projects\\Alpha>")
        s.type_line("cd ..")
        s.wait_for("C:\\Projects>")
        s.type_line("cd -")
        s.wait_for("C:\\Projects>cd -\n\nC:\\Projects\\Alpha>")
        s.type_line("cd missing")
        s.wait_for('SYS0003: The system cannot find the directory path given. "missing"')


def type_of_binary_data_leaves_the_terminal_usable(kesh):
    with Session(kesh) as s:
        with open(s.path("bin.dat"), "wb") as f:
            # Hides the cursor, turns text red and switches to the line-drawing set.
            f.write(b"\x00\x01binary\x1b[?25l\x1b[31m\x1b)0\x0e\x1b[4h")
        s.wait_for("[c:\\]")
        s.type_line("type bin.dat")
        s.type_line("echo after")
        s.wait_for("\nafter")
        if s._tmux("display-message", "-p", "-t", "0", "#{cursor_flag}").strip() != "1":
            raise HarnessError("the cursor stayed hidden after TYPE")
        coloured = s._tmux("capture-pane", "-p", "-e", "-t", "0")
        line = next(l for l in coloured.split("\n") if l.endswith("after") or "after\x1b" in l)
        if "\x1b[31m" in line.split("after")[0][-12:]:
            raise HarnessError(f"the red text outlived TYPE: {line!r}")


def type_pages_long_lines(kesh):
    with Session(kesh, width=80, height=25) as s:
        with open(s.path("long.txt"), "w") as f:
            for n in range(1, 21):
                f.write("L%02d " % n + "x" * 96 + "\n")
        s.wait_for("[c:\\]")
        s.type_line("type /p long.txt")
        # 24 lines make a page; each line takes two screen lines.
        s.wait_for("Press ESC to quit or another key to continue...")
        text = s.stripped_text()
        if "L12 " not in text or "L13 " in text:
            raise HarnessError("the page did not end after twelve long lines:\n" + text)
        s.keys("Escape")
        s.wait_for("[c:\\]")


def ctrl_c_puts_state_back(kesh):
    with Session(kesh) as s:
        os.makedirs(s.path("a/b"))
        for name in ("x.c", "y.c", "z.txt"):
            open(s.path(name), "w").close()
        s.wait_for("[c:\\]")
        s.type_line("global /q sleep 30")
        s.wait_until(lambda: any("sleep" in c for c in child_commands(s)), "the first sleep")
        s.keys("C-c")
        s.wait_for("[c:\\]\n")
        s.type_line("cd")
        s.wait_for("\nC:\\\n")
        s.type_line("except (*.c) sleep 30")
        s.wait_until(lambda: any("sleep" in c for c in child_commands(s)), "the sleep under EXCEPT")
        s.keys("C-c")
        s.type_line("dir /b /a:h *.c")
        s.wait_for('SYS0002: The system cannot find the file specified. "C:\\*.c"')
        # The history segment and the terminal's job-control handle are open
        # by now; what FFIND opens must be closed again.
        before = open_descriptors(s)
        s.type_line('ffind /s /v /t"no such text anywhere" d:\\usr\\*')
        s.wait_until(lambda: "---" not in s.text() and len(open_descriptors(s)) > len(before),
                     "FFIND to open a file", timeout=20)
        s.keys("C-c")
        s.type_line("echo done")
        s.wait_for("\ndone")
        after = open_descriptors(s)
        if after != before:
            raise HarnessError(f"descriptors before {before}, after {after}")


def child_commands(s):
    out = []
    for pid in s.shell_pids()[:1]:
        for child in os.listdir("/proc"):
            if not child.isdigit():
                continue
            try:
                with open(f"/proc/{child}/stat") as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) != pid:
                        continue
                with open(f"/proc/{child}/cmdline", "rb") as f:
                    out.append(f.read().decode(errors="replace"))
            except (OSError, ValueError, IndexError):
                continue
    return out


def main(kesh):
    cd_moves_the_shell_and_its_programs(kesh)
    type_of_binary_data_leaves_the_terminal_usable(kesh)
    type_pages_long_lines(kesh)
    ctrl_c_puts_state_back(kesh)


if __name__ == "__main__":
    main_wrapper(main)
