"""The keeper programs: roles, messages, exit codes, and that the resident copy
holds the global segments until it is unloaded. Segments are created by the
test itself (as a shell would hold them), so this needs no shell."""
import ctypes
import os
import select
import subprocess
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shared_lists as sl  # noqa: E402

PR_SET_CHILD_SUBREAPER = 36
BANNER16 = b"KEEPLIST 2.51 for KESH/16\r\n"
BANNER32 = b"KEEPLIST 2.51 for KESH/32\r\n"



def keeper(build, args, env):
    result = sl.run([os.path.join(build_dir, "keepls%d" % build)] + args, env)
    return result.returncode, result.stdout


def resident_pids(build):
    """Resident copies of that build (our children: we are their subreaper)."""
    program = os.path.realpath(os.path.join(build_dir, "keepls%d" % build))
    pids = []
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and os.readlink("/proc/%s/exe" % entry) == program and \
                    int(open("/proc/%s/stat" % entry).read().rsplit(")", 1)[1].split()[1]) == os.getpid():
                pids.append(int(entry))
        except OSError:
            pass
    return pids


def wait_resident_exit():
    codes = []
    sl.wait_until(lambda: codes.extend(sl.reap_children()) or bool(codes))
    return codes


def test_nothing_to_keep(c):
    env = c.env
    for build, banner in ((16, BANNER16), (32, BANNER32)):
        code, out = keeper(build, [], env)
        sl.check("start without lists %d" % build, (code, out),
              (16, banner + b"KEEPLIST - no shared lists found\r\nKEEPLIST load failed\r\n"))
        code, out = keeper(build, ["/U"], env)
        sl.check("unload without resident %d" % build, (code, out), (0, banner + b"KEEPLIST not loaded\r\n"))


def test_roles_and_holding(c):
    env, ns = c.env, c.ns
    alias = sl.hold_segment(ns, "\\SHAREMEM\\AKESH-16")
    sl.check("load", keeper(16, [], env), (0, BANNER16 + b"KEEPLIST loaded\r\n"))
    sl.check("second load", keeper(16, [], env), (255, BANNER16 + b"KEEPLIST already loaded\r\n"))
    resident = resident_pids(16)
    sl.check("one resident copy", len(resident), 1)
    for pid in resident:
        sl.check("detached: own session", os.getsid(pid), pid)
        sl.check("detached: no directory kept busy", os.readlink("/proc/%d/cwd" % pid), "/")
        sl.check("detached: standard handles", [os.readlink("/proc/%d/fd/%d" % (pid, fd)) for fd in range(3)],
                 ["/dev/null"] * 3)
        held = [os.readlink("/proc/%d/fd/%s" % (pid, fd)) for fd in os.listdir("/proc/%d/fd" % pid)]
        sl.check("holds the alias list", sl.object_path(ns, "\\SHAREMEM\\AKESH-16") in held, True)
    os.close(alias)   # the last shell ends: the keeper still holds the list
    sl.check("alias kept", sl.segment_exists(ns, "\\SHAREMEM\\AKESH-16"), True)
    sl.check("unload", keeper(16, ["/u"], env), (0, BANNER16 + b"KEEPLIST unloaded\r\n"))
    # History and directory history were missing: 1 + 4.
    sl.check("resident exit code", wait_resident_exit(), [5])
    sl.check("alias released", sl.segment_exists(ns, "\\SHAREMEM\\AKESH-16"), False)
    sl.check("unload again", keeper(16, ["/U"], env), (0, BANNER16 + b"KEEPLIST not loaded\r\n"))


def test_builds_need_different_segments(c):
    env, ns = c.env, c.ns
    held = [sl.hold_segment(ns, "\\SHAREMEM\\DKESH-16"), sl.hold_segment(ns, "\\SHAREMEM\\DKESH-32")]
    code, out = keeper(16, [], env)
    sl.check("16-bit with directory history only", (code, out),
          (16, BANNER16 + b"KEEPLIST - no shared lists found\r\nKEEPLIST load failed\r\n"))
    sl.check("32-bit with directory history only", keeper(32, [], env), (0, BANNER32 + b"KEEPLIST loaded\r\n"))
    sl.check("the 16-bit resident is not the 32-bit one", keeper(16, ["/U"], env),
          (0, BANNER16 + b"KEEPLIST not loaded\r\n"))
    sl.check("32-bit unload", keeper(32, ["/U"], env), (0, BANNER32 + b"KEEPLIST unloaded\r\n"))
    sl.check("32-bit resident exit code", wait_resident_exit(), [3])
    for fd in held:
        os.close(fd)


def test_resident_holding_everything(c):
    env, ns = c.env, c.ns
    names = ("\\SHAREMEM\\HKESH-32", "\\SHAREMEM\\AKESH-32", "\\SHAREMEM\\DKESH-32")
    held = [sl.hold_segment(ns, n) for n in names]
    sl.check("32-bit load", keeper(32, [], env), (0, BANNER32 + b"KEEPLIST loaded\r\n"))
    for fd in held:
        os.close(fd)
    sl.check("all kept", [sl.segment_exists(ns, n) for n in names], [True] * 3)
    keeper(32, ["/U"], env)
    sl.check("resident with all three", wait_resident_exit(), [0])
    sl.check("all released", [sl.segment_exists(ns, n) for n in names], [False] * 3)


def test_resident_keeps_no_inherited_descriptor(c):
    """( keepls16 3>&1 ) | cat must end: the resident copy closes what it inherited."""
    env, ns = c.env, c.ns
    alias = sl.hold_segment(ns, "\\SHAREMEM\\AKESH-16")
    read_end, write_end = os.pipe()
    launcher = subprocess.Popen([os.path.join(build_dir, "keepls16")], env=env, stdin=subprocess.DEVNULL,
                                stdout=write_end, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
    os.close(write_end)
    sl.check("launcher with a pipe open", launcher.wait(timeout=30), 0)
    sl.check("one resident copy", len(resident_pids(16)), 1)
    # End of input once the launcher has gone: nobody else holds the write end.
    output = b""
    while True:
        ready, _, _ = select.select([read_end], [], [], 30)
        if not ready:
            sl.failures.append("the resident copy holds the caller's pipe open")
            break
        chunk = os.read(read_end, 4096)
        if not chunk:
            break
        output += chunk
    os.close(read_end)
    sl.check("what the pipe carried", output, BANNER16 + b"KEEPLIST loaded\r\n")
    os.close(alias)


def test_six_started_at_once(c):
    """Exactly one copy stays resident; one start says "loaded", every other
    one "already loaded"; none stays in the foreground."""
    env, ns = c.env, c.ns
    alias = sl.hold_segment(ns, "\\SHAREMEM\\AKESH-16")
    starts = [subprocess.Popen([os.path.join(build_dir, "keepls16")], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL) for _ in range(6)]
    results = sorted((p.communicate(timeout=30)[0], p.returncode) for p in starts)
    want = sorted([(BANNER16 + b"KEEPLIST loaded\r\n", 0)] +
                  [(BANNER16 + b"KEEPLIST already loaded\r\n", 255)] * 5)
    sl.check("six starts", results, want)
    sl.check("one resident copy", len(resident_pids(16)), 1)
    sl.check("unload", keeper(16, ["/U"], env), (0, BANNER16 + b"KEEPLIST unloaded\r\n"))
    sl.check("the resident ended", wait_resident_exit(), [5])
    os.close(alias)


class Case:
    def __init__(self):
        self.ns = sl.fresh_namespace("keeper")
        self.home = tempfile.mkdtemp()
        self.env = sl.environment(self.ns, self.home)

    def close(self):
        for build in (16, 32):
            keeper(build, ["/U"], self.env)
        sl.reap_children()
        sl.remove_namespace(self.ns)
        shutil.rmtree(self.home, ignore_errors=True)


def main():
    global build_dir
    build_dir = sys.argv[2]
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    return sl.run_tests((test_nothing_to_keep, test_roles_and_holding, test_builds_need_different_segments,
                         test_resident_holding_everything, test_resident_keeps_no_inherited_descriptor,
                         test_six_started_at_once), Case)


if __name__ == "__main__":
    sys.exit(main())
