"""Looking at the processes a test's shell started (through /proc)."""
import os


def processes():
    """{pid: (ppid, state, cmdline)} of every process."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                stat = f.read()
            with open(f"/proc/{name}/cmdline", "rb") as f:
                cmdline = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        rest = stat[stat.rfind(")") + 2:].split()
        table[int(name)] = (int(rest[1]), rest[0], cmdline)
    return table


def find(cmdline):
    """Pids of live (not zombie) processes whose command line is cmdline."""
    return [p for p, (_, state, cmd) in processes().items() if cmd == cmdline and state != "Z"]


def zombies_of(parent):
    return [p for p, (ppid, state, _) in processes().items() if ppid == parent and state == "Z"]


def kesh_pids(kesh):
    real = os.path.realpath(kesh)
    return [p for p, (_, state, cmd) in processes().items() if cmd.split(" ")[0] == real and state != "Z"]


def history(s):
    """Everything the pane has shown, scrolled-off lines included."""
    return s._tmux("capture-pane", "-p", "-S", "-", "-t", "0")


def run_line(s, line, prompt="[c:\\]", timeout=60.0):
    """Types a line and waits for the next prompt. Keys typed while a program
    still runs would be the program's (or the terminal's) to take."""
    before = history(s).count(prompt)
    s.type_line(line)
    s.wait_until(lambda: history(s).count(prompt) > before and history(s).rstrip().endswith(prompt),
                 f"the prompt after {line!r}", timeout)
    return history(s)


def in_session(s, pids):
    """Those of pids whose working directory is in the session's directory."""
    found = []
    for p in pids:
        try:
            if s.tmp in os.readlink(f"/proc/{p}/cwd"):
                found.append(p)
        except OSError:
            pass
    return found


def kesh_in(s, kesh):
    """Pids of the shells (parents and pipe children) running in the session's directory."""
    return in_session(s, kesh_pids(kesh))
