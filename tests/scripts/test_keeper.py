"""The keeper programs: roles, messages, exit codes, and that the resident copy
holds the global segments until it is unloaded. Segments are created by the
test itself (as a shell would hold them), so this needs no shell."""
import ctypes
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shared_lists as sl  # noqa: E402

PR_SET_CHILD_SUBREAPER = 36
BANNER16 = b"KEEPLIST 2.51 for KESH/16\r\n"
BANNER32 = b"KEEPLIST 2.51 for KESH/32\r\n"
failures = []


def check(what, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (what, got, want))


def keeper(build, args, env):
    result = sl.run([os.path.join(build_dir, "keepls%d" % build)] + args, env)
    return result.returncode, result.stdout


def reap_residents():
    """Residents end up as our children (we are their subreaper): collect their
    exit codes once they have ended."""
    codes = []
    while True:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return codes
        if pid == 0:
            return codes
        codes.append(os.waitstatus_to_exitcode(status))


def wait_resident_exit():
    codes = []
    sl.wait_until(lambda: codes.extend(reap_residents()) or bool(codes))
    return codes


def test_nothing_to_keep(env):
    for build, banner in ((16, BANNER16), (32, BANNER32)):
        code, out = keeper(build, [], env)
        check("start without lists %d" % build, (code, out),
              (16, banner + b"KEEPLIST - no shared lists found\r\nKEEPLIST load failed\r\n"))
        code, out = keeper(build, ["/U"], env)
        check("unload without resident %d" % build, (code, out), (0, banner + b"KEEPLIST not loaded\r\n"))


def test_roles_and_holding(env, ns):
    alias = sl.hold_segment(ns, "\\SHAREMEM\\AKESH-16")
    check("load", keeper(16, [], env), (0, BANNER16 + b"KEEPLIST loaded\r\n"))
    check("second load", keeper(16, [], env), (255, BANNER16 + b"KEEPLIST already loaded\r\n"))
    os.close(alias)   # the last shell ends: the keeper still holds the list
    check("alias kept", sl.segment_exists(ns, "\\SHAREMEM\\AKESH-16"), True)
    check("unload", keeper(16, ["/u"], env), (0, BANNER16 + b"KEEPLIST unloaded\r\n"))
    # History and directory history were missing: 1 + 4.
    check("resident exit code", wait_resident_exit(), [5])
    check("alias released", sl.segment_exists(ns, "\\SHAREMEM\\AKESH-16"), False)
    check("unload again", keeper(16, ["/U"], env), (0, BANNER16 + b"KEEPLIST not loaded\r\n"))


def test_builds_need_different_segments(env, ns):
    held = [sl.hold_segment(ns, "\\SHAREMEM\\DKESH-16"), sl.hold_segment(ns, "\\SHAREMEM\\DKESH-32")]
    code, out = keeper(16, [], env)
    check("16-bit with directory history only", (code, out),
          (16, BANNER16 + b"KEEPLIST - no shared lists found\r\nKEEPLIST load failed\r\n"))
    check("32-bit with directory history only", keeper(32, [], env), (0, BANNER32 + b"KEEPLIST loaded\r\n"))
    check("the 16-bit resident is not the 32-bit one", keeper(16, ["/U"], env),
          (0, BANNER16 + b"KEEPLIST not loaded\r\n"))
    check("32-bit unload", keeper(32, ["/U"], env), (0, BANNER32 + b"KEEPLIST unloaded\r\n"))
    check("32-bit resident exit code", wait_resident_exit(), [3])
    for fd in held:
        os.close(fd)


def test_resident_holding_everything(env, ns):
    names = ("\\SHAREMEM\\HKESH-32", "\\SHAREMEM\\AKESH-32", "\\SHAREMEM\\DKESH-32")
    held = [sl.hold_segment(ns, n) for n in names]
    check("32-bit load", keeper(32, [], env), (0, BANNER32 + b"KEEPLIST loaded\r\n"))
    for fd in held:
        os.close(fd)
    check("all kept", [sl.segment_exists(ns, n) for n in names], [True] * 3)
    keeper(32, ["/U"], env)
    check("resident with all three", wait_resident_exit(), [0])
    check("all released", [sl.segment_exists(ns, n) for n in names], [False] * 3)


def main():
    global build_dir
    build_dir = sys.argv[2]
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    tests = [test_nothing_to_keep, test_roles_and_holding, test_builds_need_different_segments,
             test_resident_holding_everything]
    for test in tests:
        ns = sl.fresh_namespace("keeper")
        with tempfile.TemporaryDirectory() as home:
            env = sl.environment(ns, home)
            try:
                test(env, ns) if test.__code__.co_argcount == 2 else test(env)
            finally:
                for build in (16, 32):
                    keeper(build, ["/U"], env)
                reap_residents()
                sl.remove_namespace(ns)
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
