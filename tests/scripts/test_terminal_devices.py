"""Output of internal commands redirected to a terminal device that is not
the shell's own screen (a serial line, another window's terminal) reaches
that device, as the output of programs does."""
import os
import pty
import select
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shared_lists as sl  # noqa: E402


def read_available(fd):
    data = b""
    while select.select([fd], [], [], 2.0)[0]:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
        if b"end" in data:
            break
    return data


def main():
    kesh = os.path.abspath(sys.argv[1])
    ns = sl.fresh_namespace("ttydev")
    home = tempfile.mkdtemp()
    env = sl.environment(ns, home)
    master, slave = pty.openpty()
    device = os.ttyname(slave)   # /dev/pts/N, drive D: is /
    try:
        line = "echo internal > D:%s & ver > nul & echo end > D:%s & echo here" % (
            device.replace("/", "\\"), device.replace("/", "\\"))
        # Standard output a pipe, then the shell's own screen another terminal.
        r = sl.run([kesh, "/c", line], env, home, new_session=True)
        sl.check("device got the text", read_available(master).replace(b"\r", b""), b"internal\nend\n")
        sl.check("standard output", r.stdout.replace(b"\r", b""), b"here\n")
        own_master, own_slave = pty.openpty()
        r = sl.run([kesh, "/c", line + " & echo end"], env, home, new_session=True, stdin=own_slave,
                   stdout=own_slave)
        os.close(own_slave)
        sl.check("device got the text (own screen a terminal)",
                 read_available(master).replace(b"\r", b""), b"internal\nend\n")
        own = read_available(own_master).replace(b"\r", b"")
        os.close(own_master)
        sl.check("own screen (a terminal)", (b"here" in own, b"internal" in own), (True, False))
    finally:
        os.close(master)
        os.close(slave)
        sl.remove_namespace(ns)
        shutil.rmtree(home, ignore_errors=True)
    for f in sl.failures:
        print("FAIL", f)
    return 1 if sl.failures else 0


if __name__ == "__main__":
    sys.exit(main())
