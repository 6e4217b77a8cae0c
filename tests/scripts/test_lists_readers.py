"""Readers of the global alias list while other shells rewrite it: eight
writers keep adding, changing (values that grow and shrink, so the list moves)
and removing aliases while eight readers list them, look them up and run them
a few hundred times each.
No reader may crash, and every entry a reader shows must be one that some
writer wrote whole."""
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shared_lists as sl  # noqa: E402

WRITERS = 8
READERS = 8
NAMES = 40
ROUNDS = 300


def value(writer, i, long):
    # Two lengths per name: each rewrite moves the rest of the list.
    return "echo %d.%d.%s" % (writer, i, ("L" * (20 + i) if long else "s"))


def valid_entry(line):
    m = re.fullmatch(r"w(\d)_(\d+)=(.*)", line)
    if not m:
        return line.startswith("hold=")
    w, i = int(m.group(1)), int(m.group(2))
    return m.group(3) in (value(w, i, True), value(w, i, False))


def valid_run(line):
    """What running an alias prints, or its value (%@alias) with "echo "."""
    m = re.fullmatch(r"(?:echo )?(\d)\.(\d+)\.(.*)", line)
    if not m:
        return False
    w, i = int(m.group(1)), int(m.group(2))
    return m.group(3) in ("L" * (20 + i), "s")


def main():
    kesh = os.path.abspath(sys.argv[1])
    ns = sl.fresh_namespace("readers")
    home = tempfile.mkdtemp()
    os.chmod(home, 0o755)
    env = sl.environment(ns, home)
    procs = []
    try:
        for w in range(WRITERS):
            for long in (True, False):
                with open(os.path.join(home, "w%d%s.txt" % (w, "l" if long else "s")), "w") as f:
                    for i in range(NAMES):
                        f.write("w%d_%d=%s\n" % (w, i, value(w, i, long)))
        holder = sl.RunningShell(kesh, env, home)
        procs.append(holder.proc)
        holder.run("alias hold=echo held & alias /r w0s.txt")
        with open(os.path.join(home, "writer.btm"), "w") as f:
            f.write("@echo off\r\ndo forever\r\n  alias /r %1l.txt\r\n  alias /r %1s.txt\r\n"
                    "  unalias /q %1_3 %1_17\r\n  if exist stop.txt quit\r\nenddo\r\n")
        with open(os.path.join(home, "reader.btm"), "w") as f:
            f.write("@echo off\r\ndo %d\r\n  alias\r\n  w0_5\r\n  w%%1_9\r\n  echo %%@alias[w3_12]\r\n"
                    "enddo\r\n" % ROUNDS)
        writers, readers, outputs = sl.race(kesh, env, home, ["writer.btm w%d" % w for w in range(WRITERS)],
                                            ["reader.btm %d" % r for r in range(READERS)], procs)
        for w, p in enumerate(writers):
            sl.check("writer %d exit" % w, (p.returncode, p.stderr.read()), (0, b""))
        lines_seen = 0
        for r, p in enumerate(readers):
            sl.check("reader %d exit" % r, p.returncode, 0)
            err = p.stderr.read().decode(errors="replace")
            # A name a writer has just removed may be missing: nothing else.
            err = [l for l in err.replace("\r", "").split("\n") if l and "Unknown command" not in l]
            sl.check("reader %d errors" % r, err, [])
            text = outputs[r].decode(errors="replace").replace("\r", "")
            bad = [l for l in text.split("\n") if l and not (valid_entry(l) or valid_run(l) or l == "ECHO is OFF")]
            lines_seen += len(text.split("\n"))
            sl.check("reader %d saw only whole entries" % r, bad[:5], [])
        sl.check("the readers read something", lines_seen > ROUNDS * READERS * 10, True)
        sl.check_in("the list still works", "held", holder.run("hold"))
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
            p.wait()
        sl.remove_namespace(ns)
        shutil.rmtree(home, ignore_errors=True)
    for f in sl.failures:
        print("FAIL", f)
    return 1 if sl.failures else 0


if __name__ == "__main__":
    sys.exit(main())
