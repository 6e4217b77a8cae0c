"""Readers of the global history while other shells keep adding to it: the
writers' lines have two lengths and the history is full, so every line stored
drops the oldest and moves the whole list. Readers list it with KEYS LIST;
every line they show must be one a writer stored whole."""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shared_lists as sl  # noqa: E402

WRITERS = 6
READERS = 6
ROUNDS = 200


def valid_line(line):
    m = re.fullmatch(r" *\d+: w(\d)_(\d+) (s|L+)", line)
    if not m:
        # The holder's entry and the lines it was typed (a reader started
        # before the writers have pushed them out sees them, whole).
        return re.fullmatch(r" *\d+: (hold|history /a hold|echo @@done\d+@@)", line) is not None
    return m.group(3) == "s" or len(m.group(3)) == 30 + int(m.group(2))


def main():
    kesh = os.path.abspath(sys.argv[1])
    ns = sl.fresh_namespace("hreaders")
    home = tempfile.mkdtemp()
    os.chmod(home, 0o755)
    env = sl.environment(ns, home)
    procs = []
    try:
        holder = sl.RunningShell(kesh, env, home)
        procs.append(holder.proc)
        holder.run("history /a hold")
        with open(os.path.join(home, "writer.btm"), "w") as f:
            f.write("@echo off\r\ndo forever\r\n  do i = 0 to 9\r\n"
                    "    history /a %1_%i s\r\n    history /a %1_%i %@repeat[L,%@eval[30+%i]]\r\n"
                    "  enddo\r\n  if exist stop.txt quit\r\nenddo\r\n")
        with open(os.path.join(home, "reader.btm"), "w") as f:
            f.write("@echo off\r\ndo %d\r\n  keys list\r\nenddo\r\n" % ROUNDS)
        writers, readers, outputs = sl.race(kesh, env, home, ["writer.btm w%d" % w for w in range(WRITERS)],
                                            ["reader.btm"] * READERS, procs)
        for w, p in enumerate(writers):
            sl.check("writer %d exit" % w, (p.returncode, p.stderr.read()), (0, b""))
        lines_seen = 0
        for r, p in enumerate(readers):
            sl.check("reader %d exit" % r, (p.returncode, p.stderr.read()), (0, b""))
            lines = [l for l in outputs[r].decode(errors="replace").replace("\r", "").split("\n") if l]
            lines_seen += len(lines)
            sl.check("reader %d saw only whole lines" % r, [l for l in lines if not valid_line(l)][:5], [])
        sl.check("the readers read something", lines_seen > ROUNDS * READERS * 5, True)
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
            p.wait()
        sl.remove_namespace(ns)
        shutil.rmtree(home, ignore_errors=True)
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
