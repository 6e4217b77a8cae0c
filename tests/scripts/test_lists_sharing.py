"""Lists shared between shells: global aliases across sessions, local ones
within a session, the per-shell segment a secondary shell starts from, and the
keeper keeping the global lists while no shell runs."""
import ctypes
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shared_lists as sl  # noqa: E402






def shell_name(host):
    return "D:" + host.replace("/", "\\")


class Case:
    def __init__(self, kesh, build):
        self.kesh, self.build = kesh, build
        self.ns = sl.fresh_namespace("sharing")
        self.home = tempfile.mkdtemp()
        self.env = sl.environment(self.ns, self.home)
        self.shells = []

    def shell(self, *args, new_session=True):
        s = sl.RunningShell(self.kesh, self.env, self.home, args, new_session)
        self.shells.append(s)
        return s

    def once(self, line, *args, new_session=True):
        r = sl.run([self.kesh] + list(args) + ["/c", line], self.env, self.home, new_session)
        return (r.stdout + r.stderr).decode(errors="replace")

    def close(self):
        for s in self.shells:
            if s.proc.poll() is None:
                s.proc.kill()
                s.proc.wait()
        for build in (16, 32):
            sl.run([os.path.join(self.build, "keepls%d" % build), "/U"], self.env)
        sl.remove_namespace(self.ns)
        shutil.rmtree(self.home, ignore_errors=True)


def test_global_aliases_cross_sessions(c):
    a = c.shell()
    a.run("alias from_a=echo defined in a")
    sl.check_in("another session sees a's alias", "echo defined in a", c.once("alias from_a"))
    c.once("alias from_b=echo defined in b")
    sl.check_in("a sees b's alias", "echo defined in b", a.run("alias from_b"))
    a.exit()
    sl.check_in("the list goes with its last holder", "No aliases defined", c.once("alias"))


def test_local_aliases_stay_in_their_session(c):
    a = c.shell("/LA")
    a.run("alias mine=echo local")
    sl.check_in("other session, local", 'Not an alias "mine"', c.once("alias mine", "/LA"))
    sl.check_in("other session, global", 'Not an alias "mine"', c.once("alias mine"))
    sl.check_in("the same session", "echo local", a.run(shell_name(c.kesh) + " /c alias mine"))


def test_secondary_shell_starts_from_the_settings_of_the_one_before(c):
    a = c.shell()
    a.run("setdos /e~ & alias inherited=echo inherited alias")
    out = a.run(shell_name(c.kesh) + ' /c "setdos & echo shell %%_shell & inherited"')
    sl.check_in("option changed at run time", "ESCAPE=~", out)
    sl.check_in("shell number", "shell 1", out)
    sl.check_in("alias", "inherited alias", out)
    sl.check_in("a shell of another session starts afresh", "ESCAPE=^", c.once("setdos"))


def test_bad_signature_is_ignored(c):
    # The first shell of the test's own session holds SHELL<sid>.000.
    a = c.shell(new_session=False)
    a.run("setdos /e~ & " + shell_name(c.kesh) + " /c rem")   # starting a program saves the settings
    sl.check_in("good record inherited", "ESCAPE=~", c.once("setdos", new_session=False))
    path = sl.object_path(c.ns, "\\SHAREMEM\\KESH-16\\SHELL%03d.000" % os.getsid(0))
    with open(path, "r+b") as f:
        record = f.read(512)
        at = record.find(b"MM")
        sl.check("signature found", at > 0, True)
        f.seek(at)
        f.write(b"MX")
    out = c.once("setdos & echo shell %_shell", new_session=False)
    sl.check_in("bad record ignored: defaults", "ESCAPE=^", out)
    sl.check_in("numbered after the running shell", "shell 1", out)


def test_keeper_keeps_the_lists_while_no_shell_runs(c):
    keeper = os.path.join(c.build, "keepls16")
    a = c.shell()
    a.run("alias kept=echo kept by the keeper")
    sl.check("keeper loads", sl.run([keeper], c.env).returncode, 0)
    a.exit()
    sl.check_in("a new shell finds the alias", "echo kept by the keeper", c.once("alias kept"))
    sl.run([keeper, "/U"], c.env)
    sl.wait_until(lambda: not sl.segment_exists(c.ns, "\\SHAREMEM\\AKESH-16"))
    sl.check_in("unloaded: the list is gone", "No aliases defined", c.once("alias"))


def main():
    kesh, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)   # reap the keeper's resident copy
    result = sl.run_tests((test_global_aliases_cross_sessions, test_local_aliases_stay_in_their_session,
                           test_secondary_shell_starts_from_the_settings_of_the_one_before,
                           test_bad_signature_is_ignored, test_keeper_keeps_the_lists_while_no_shell_runs),
                          lambda: Case(kesh, build))
    sl.reap_children()
    return result


if __name__ == "__main__":
    sys.exit(main())
