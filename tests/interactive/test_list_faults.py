#!/usr/bin/env python3
"""LIST when things go wrong: a file that grows while viewed, a resize, a file
the system cannot read, a FIFO, Ctrl+C in a search through a huge sparse file
(result 3), and SIGTERM or SIGHUP while the viewer is open (the terminal's
modes and the screen before LIST come back)."""
import errno
import os
import re
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402

PROMPT = "[c:\\]"
# A sysfs attribute that exists wherever perf events do and whose read fails
# with EIO (the device has no runtime power management).
UNREADABLE = "/sys/devices/software/power/autosuspend_delay_ms"


def write(s, name, data, mode="wb"):
    with open(s.path(name), mode) as f:
        f.write(data)


def shell_result(s, marker):
    """The result of the last internal command, through a file (not the screen)."""
    out = s.path(marker + ".txt")
    s.type_line(f"echo %_? > {marker}.txt")
    s.wait_until(lambda: os.path.exists(out) and open(out).read().strip(), "the echoed result")
    return open(out).read().strip()


def unreadable_by_the_system():
    try:
        fd = os.open(UNREADABLE, os.O_RDONLY)
    except OSError:
        return False
    try:
        os.pread(fd, 16, 0)
        return False
    except OSError as err:
        return err.errno == errno.EIO
    finally:
        os.close(fd)


def growing_resize_and_unreadable(kesh):
    with Session(kesh, width=80, height=25) as s:
        write(s, "grow.txt", b"".join(b"first %d\n" % i for i in range(3)))
        s.wait_for(PROMPT)
        s.type_line("list grow.txt")
        s.wait_for("first 2")
        write(s, "grow.txt", b"".join(b"grown %d\n" % i for i in range(60)), "ab")
        s.keys("End")  # the new end is found, not the one seen when LIST opened
        s.wait_for("grown 59")
        rows = s.stripped_text().split("\n")
        if not rows[-1].endswith("grown 59") or "Line 39 " not in rows[0]:
            raise HarnessError("the end of the grown file:\n" + s.text())
        s._tmux("resize-window", "-t", "0", "-x", "50", "-y", "12")
        # The status line ends one column before the new right edge, and the
        # text fills the eleven rows below it.
        s.wait_until(lambda: re.search(r"Col 0 +Line \d+ +\d+% $", s.screen()[0]) and len(s.screen()[0]) == 50,
                     "the status line at the new width")
        s.keys("End")
        s.wait_until(lambda: s.stripped_text().split("\n")[11] == "grown 59", "the end at the new height")
        s._tmux("resize-window", "-t", "0", "-x", "80", "-y", "25")
        s.wait_until(lambda: len(s.screen()[0]) == 80, "the status line at the old width again")
        s.keys("Escape")
        s.wait_for(PROMPT + "list grow.txt")
        if unreadable_by_the_system():
            s.type_line("list d:" + UNREADABLE.replace("/", "\\"))
            s.wait_for(re.compile(r"^I/O error \d+ ", re.M))
            s.keys("Escape")
            s.wait_for(PROMPT)
        os.mkfifo(s.path("fifo"))
        s.type_line("list fifo")  # refused at once: opening would wait for a writer
        s.wait_for('SYS0005: Access to the file or directory is denied. "C:\\fifo"')


def ctrl_c_in_a_huge_search(kesh):
    with Session(kesh) as s:
        with open(s.path("sparse.bin"), "wb") as f:
            f.truncate(64 << 30)  # holes only: long to search, nothing on disk
        s.wait_for(PROMPT)
        s.type_line("list sparse.bin")
        s.wait_for("Commands:")
        s.keys("f")
        s.wait_for("Find: ")
        s.type_line("needle")
        s.wait_for("WAIT")
        s.keys("C-c")
        s.wait_for(PROMPT + "list sparse.bin")
        if "Not found" in s.text():
            raise HarnessError("the search ran to its end:\n" + s.text())
        result = shell_result(s, "after")
        if result != "3":
            raise HarnessError(f"LIST ended by Ctrl+C gave {result!r}, not 3")


def killed_while_viewing(kesh, sig):
    with Session(kesh, shell=True) as s:
        write(s, "v.txt", b"viewed text\n")
        before, after = s.path("before.txt"), s.path("after.txt")
        # The marker is typed as "re''stored" so its echo cannot meet the wait.
        s.type_line(f"cd {s.tmp}; echo on-the-old-screen; stty -a > {before}; {s.kesh} /c list v.txt; "
                    f"stty -a > {after}; echo re''stored")
        s.wait_for("viewed text")
        pids = s.shell_pids()
        if len(pids) != 1:
            raise HarnessError(f"expected one shell, found {pids}")
        os.kill(pids[0], sig)
        s.wait_for("restored")
        screen = s.text()
        if "on-the-old-screen" not in screen or "viewed text" in screen:
            raise HarnessError(f"the screen before LIST did not come back after {sig.name}:\n{screen}")
        if s._tmux("display-message", "-p", "-t", "0", "#{alternate_on}").strip() != "0":
            raise HarnessError(f"the alternate screen is still on after {sig.name}")
        with open(before) as f1, open(after) as f2:
            if f1.read() != f2.read():
                raise HarnessError(f"terminal modes differ after {sig.name}")


def main(kesh):
    growing_resize_and_unreadable(kesh)
    ctrl_c_in_a_huge_search(kesh)
    for sig in (signal.SIGTERM, signal.SIGHUP):
        killed_while_viewing(kesh, sig)


if __name__ == "__main__":
    main_wrapper(main)
