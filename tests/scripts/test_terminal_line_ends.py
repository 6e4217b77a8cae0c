#!/usr/bin/env python3
"""Each line end reaches a terminal once: the shell's text (help texts, command
output, the line editor's own line ends, F1's text below the line) arrives
as CR LF, never CR CR LF, whether the terminal adds the CR itself (the usual
output processing) or not, and with either LineEnds setting.
python3 test_terminal_line_ends.py <kesh> <build-dir>"""
import os
import pty
import re
import signal
import sys
import termios

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shared_lists as sl  # noqa: E402


def start_on_pty(kesh, env, args, terminal_adds_cr):
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(env["HOME"])
        modes = termios.tcgetattr(0)
        if terminal_adds_cr:
            modes[1] |= termios.OPOST | termios.ONLCR
        else:
            modes[1] &= ~termios.ONLCR
        termios.tcsetattr(0, termios.TCSANOW, modes)
        os.execve(kesh, [kesh] + args, env)
    return pid, master


def finish(pid, master):
    """Reads to the end of the shell's output and collects it (a shell still
    running at the deadline is killed: it would have hung)."""
    sl.read_pty(master)
    os.close(master)
    if os.waitpid(pid, os.WNOHANG) == (0, 0):
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)


def line_ends(data):
    """The line ends of data other than CR LF (a CR CR LF, a bare LF)."""
    odd = data.count(b"\r\r\n")
    bare = data.replace(b"\r\n", b"").count(b"\n")
    return (odd, bare)


def one_command(kesh, env, adds_cr, what):
    pid, master = start_on_pty(kesh, env, ["/c", "dir /? & echo a & echo b"], adds_cr)
    data = sl.read_pty(master)
    finish(pid, master)
    sl.check_in(what + ": the help text", b"Lists files and directories.\r\n", data)
    sl.check_in(what + ": the echoes", b"\r\na\r\nb\r\n", data)
    sl.check(what + ": line ends other than CR LF (CR CR LF, bare LF) in %r" % data, line_ends(data), (0, 0))


def at_the_prompt(kesh, env, adds_cr, what):
    pid, master = start_on_pty(kesh, env, [], adds_cr)
    prompt = b"[c:\\]"
    before = sl.read_pty(master, lambda d: prompt in d)
    os.write(master, b"echo one & echo two\r")
    typed = sl.read_pty(master, lambda d: re.search(rb"one\r*\n\r*two\r*\n.*\[c:\\\]", d, re.S) is not None)
    os.write(master, b"dir\x1bOP")  # F1 on the command word
    f1 = sl.read_pty(master, lambda d: d.rfind(prompt) > d.find(b"Lists files and directories.") >= 0)
    os.write(master, b"\rexit\r")
    finish(pid, master)
    data = before + typed + f1
    sl.check_in(what + ": F1's text", b"Lists files and directories.\r\n", f1)
    sl.check(what + ": line ends other than CR LF in %r" % data, line_ends(data), (0, 0))


def main():
    kesh = os.path.abspath(sys.argv[1])
    home = sl.scratch_home("kesh-lineends-")
    env = sl.environment(sl.fresh_namespace("lineends"), home)
    env["TERM"] = "xterm"
    env["KESH_DRIVES"] = "C=%s" % home
    linux = dict(env)
    del linux["KESH_LINEENDS"]
    for adds_cr in (True, False):
        for name, environment in (("LineEnds=CRLF", env), ("LineEnds=LF", linux)):
            what = "%s, terminal %s the CR" % (name, "adds" if adds_cr else "does not add")
            one_command(kesh, environment, adds_cr, what)
    at_the_prompt(kesh, linux, True, "at the prompt")
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
