#!/usr/bin/env python3
"""Named pipes between two shells: the first @fileopen of "\\PIPE\\name" makes
the pipe (a 0600 socket among the user's objects) without waiting, the other
shell's @fileopen meets it, and the two talk both ways; a maker waiting for
its other end is ended by Ctrl+C, and the name it leaves is made afresh.
python3 test_named_pipe.py <kesh> <build-dir>"""
import os
import signal
import stat
import subprocess
import sys
import tempfile

import shared_lists as sl

MAKER = r"""@echo off
set h=%@fileopen[\pipe\chat,write]
echo made %h
echo sent %@filewrite[%h,ping]
echo got %@fileread[%h]
echo closed %@fileclose[%h]
"""
OTHER = r"""@echo off
set h=%@fileopen[\PIPE\Chat,read]
echo %@fileread[%h] %@filewrite[%h,pong] %@fileclose[%h]
"""
LONELY = r"""@echo off
echo %@fileread[%@fileopen[\pipe\lonely,read]]
"""
FLOOD = r"""@echo off
set h=%@fileopen[\pipe\flood,write]
echo made %h
set line=%@repeat[x,200]
do forever
  set n=%@filewrite[%h,%line]
enddo
"""
LOUD = r"""@echo off
do forever
  echo %@repeat[x,200]
enddo
"""
AGAIN = r"""@echo off
set h=%@fileopen[\pipe\lonely,read]
echo %@fileclose[%h]
"""


def write(tmp, name, text):
    with open(os.path.join(tmp, name), "w", newline="\r\n") as f:
        f.write(text)


def start(kesh, tmp, env, script):
    return subprocess.Popen([kesh, "/c", script], cwd=tmp, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)


def is_socket(path):
    try:
        return stat.S_ISSOCK(os.lstat(path).st_mode)
    except FileNotFoundError:
        return False


def two_shells(kesh, tmp, env, namespace):
    maker = start(kesh, tmp, env, "maker.btm")
    try:
        first = maker.stdout.readline()
        sl.check_in("maker: opened at once", b"made ", first)
        path = sl.object_path(namespace, "\\PIPE\\chat")
        sl.check("pipe: a socket among the objects", is_socket(path), True)
        if is_socket(path):
            sl.check("pipe: mode", stat.S_IMODE(os.lstat(path).st_mode), 0o600)
        other = sl.run([kesh, "/c", "other.btm"], env, cwd=tmp)
        sl.check("other shell: output", other.stdout, b"ping 5 0\r\n")
        sl.check("other shell: errors", other.stderr, b"")
        out, err = maker.communicate(timeout=60)
        sl.check("maker: output", out, b"sent 5\r\ngot pong\r\nclosed 0\r\n")
        sl.check("maker: errors", err, b"")
        sl.check("maker: exit", maker.returncode, 0)
        sl.check("pipe: the name is gone", os.path.exists(path), False)
    finally:
        if maker.poll() is None:
            maker.kill()
            maker.wait()


def break_while_waiting(kesh, tmp, env, namespace):
    path = sl.object_path(namespace, "\\PIPE\\lonely")
    lonely = start(kesh, tmp, env, "lonely.btm")
    try:
        sl.check("lonely maker: the pipe made", sl.wait_until(lambda: is_socket(path)), True)
        lonely.send_signal(signal.SIGINT)
        lonely.communicate(timeout=60)
        sl.check("lonely maker: ended by Ctrl+C", lonely.returncode != 0, True)
    finally:
        if lonely.poll() is None:
            lonely.kill()
            lonely.wait()
    # The name the ended shell left is met by nobody: the next shell makes it again.
    again = sl.run([kesh, "/c", "again.btm"], env, cwd=tmp)
    sl.check("after a dead maker: output", again.stdout, b"0\r\n")
    sl.check("after a dead maker: errors", again.stderr, b"")


def blocked(pid, peer):
    """The shell sleeps with data waiting unread at the peer: it is held up by
    the full socket (a writing loop that runs never sleeps)."""
    import fcntl
    import struct
    import termios
    unread = struct.unpack("i", fcntl.ioctl(peer, termios.FIONREAD, b"\0\0\0\0"))[0]
    with open("/proc/%d/stat" % pid) as f:
        state = f.read().rsplit(")", 1)[1].split()[0]
    return unread > 0 and state == "S"


def break_while_writing(kesh, tmp, env, namespace):
    """A writer whose other end is alive but never reads blocks once the
    socket is full; Ctrl+C still ends it."""
    import socket
    path = sl.object_path(namespace, "\\PIPE\\flood")
    flood = start(kesh, tmp, env, "flood.btm")
    peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        sl.check("flood: the pipe made", sl.wait_until(lambda: is_socket(path)), True)
        peer.connect(path)
        sl.check("flood: held up by the full pipe", sl.wait_until(lambda: blocked(flood.pid, peer)), True)
        flood.send_signal(signal.SIGINT)
        try:
            flood.communicate(timeout=60)
            sl.check("flood: ended by Ctrl+C", flood.returncode != 0, True)
        except subprocess.TimeoutExpired:
            sl.failures.append("flood: Ctrl+C did not end a write to a full pipe")
    finally:
        peer.close()
        if flood.poll() is None:
            flood.kill()
            flood.wait()


def break_while_output_waits(kesh, tmp, env):
    """The same for the shell's own output into a pipe nobody reads: Ctrl+C
    ends it as a break, not as a failed write."""
    loud = subprocess.Popen([kesh, "/c", "loud.btm"], cwd=tmp, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            start_new_session=True)
    try:
        sl.check("output: held up by the full pipe", sl.wait_until(lambda: blocked(loud.pid, loud.stdout)), True)
        loud.send_signal(signal.SIGINT)
        try:
            _, err = loud.communicate(timeout=60)
            sl.check("output: ended by Ctrl+C", (loud.returncode != 0, b"SYS" in err), (True, False))
        except subprocess.TimeoutExpired:
            sl.failures.append("output: Ctrl+C did not end a write to a full pipe")
    finally:
        if loud.poll() is None:
            loud.kill()
            loud.wait()


def main():
    kesh = os.path.abspath(sys.argv[1])
    namespace = sl.fresh_namespace("npipe")
    with tempfile.TemporaryDirectory(prefix="kesh-npipe-") as tmp:
        env = sl.environment(namespace, tmp)
        for name, text in (("maker.btm", MAKER), ("other.btm", OTHER), ("lonely.btm", LONELY),
                           ("again.btm", AGAIN), ("flood.btm", FLOOD), ("loud.btm", LOUD)):
            write(tmp, name, text)
        two_shells(kesh, tmp, env, namespace)
        break_while_waiting(kesh, tmp, env, namespace)
        break_while_writing(kesh, tmp, env, namespace)
        break_while_output_waits(kesh, tmp, env)
    sl.remove_namespace(namespace)
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
