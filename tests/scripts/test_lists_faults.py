"""The global alias list under load and under faults: eight shells adding 300
aliases each at once lose nothing; a holder of ListLock that is killed does not
block the others; the lists vanish with their last holder however it ends; and
another user can neither reach a user's lists nor plant one for them (nor the
directory they live in)."""
import fcntl
import os
import shutil
import pwd
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shared_lists as sl  # noqa: E402

ALIAS_LOCK = "\\SEM\\KESH\\ALIAS.SEM"




class Case:
    def __init__(self, kesh):
        self.kesh = kesh
        self.ns = sl.fresh_namespace("faults")
        self.home = tempfile.mkdtemp()
        os.chmod(self.home, 0o755)
        self.env = sl.environment(self.ns, self.home)
        self.procs = []
        self.scratch = []

    def start(self, line, *, preexec=None, env=None, program=None):
        p = subprocess.Popen([program or self.kesh, "/c", line], env=env or self.env, cwd=self.home,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             start_new_session=True, preexec_fn=preexec)
        self.procs.append(p)
        return p

    def once(self, line):
        r = sl.run([self.kesh, "/c", line], self.env, self.home, new_session=True)
        return (r.stdout + r.stderr).decode(errors="replace")

    def holder(self):
        s = sl.RunningShell(self.kesh, self.env, self.home)
        self.procs.append(s.proc)
        return s

    def close(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
            p.wait()
        sl.remove_namespace(self.ns)
        shutil.rmtree(self.home, ignore_errors=True)
        for scratch in self.scratch:
            shutil.rmtree(scratch, ignore_errors=True)


def alias_entries(text):
    return [line for line in text.replace("\r", "").split("\n") if "=" in line]


def add_at_once(c, holder, shells=8, each=300):
    """Starts shells writers, each adding its own aliases with ALIAS /R at the
    same time; checks that the holder then lists every one of them intact."""
    files = []
    for shell in range(shells):
        path = os.path.join(c.home, "aliases%d.txt" % shell)
        with open(path, "w") as f:
            for i in range(each):
                f.write("s%d_a%03d=echo %d.%d\n" % (shell, i, shell, i))
        files.append(path)
    writers = [c.start("alias /r " + os.path.basename(p)) for p in files]
    for w in writers:
        w.wait(timeout=120)
        sl.check("writer exit", w.returncode, 0)
    listed = [e for e in alias_entries(holder.run("alias")) if re.match(r"s\d+_a", e)]
    want = ["s%d_a%03d=echo %d.%d" % (s, i, s, i) for s in range(shells) for i in range(each)]
    missing, extra = sorted(set(want) - set(listed)), sorted(set(listed) - set(want))
    sl.check("every alias once and intact", (len(listed), missing[:5], extra[:5]), (len(want), [], []))


def test_eight_shells_adding_at_once(c):
    holder = c.holder()   # keeps the list after the writers end
    add_at_once(c, holder)
    sl.check_in("spot check", "7.299", holder.run("s7_a299"))
    # 2400 entries of about 17 bytes: the 2048-byte segment grew in many steps.
    size = sl.segment_size(c.ns, "\\SHAREMEM\\AKESH-16")
    sl.check("grown in 2048-byte steps past 40 KB", (size % 2048, size > 40000), (0, True))


def test_killed_lock_holder_does_not_block(c):
    holder = c.holder()
    path = sl.object_path(c.ns, ALIAS_LOCK)
    ready_r, ready_w = os.pipe()
    pid = os.fork()
    if pid == 0:   # a process that takes ListLock and dies holding it
        fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o600)
        fcntl.flock(fd, fcntl.LOCK_EX)
        os.write(ready_w, b"x")
        time.sleep(600)
        os._exit(0)
    os.read(ready_r, 1)
    waiting = c.start("alias after_kill=echo got the lock & alias after_kill")
    finished_early = sl.wait_until(lambda: waiting.poll() is not None, 0.3)
    sl.check("the change waits for the lock", finished_early, False)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    out = waiting.communicate(timeout=60)[0].decode()
    sl.check_in("the change went ahead", "echo got the lock", out)

    # A shell killed in the middle of many changes leaves a list the others can use.
    with open(os.path.join(c.home, "many.txt"), "w") as f:
        for i in range(3000):
            f.write("m%04d=%s\n" % (i, "v" * (i % 7)))
    for delay in (0.02, 0.05, 0.1):
        victim = c.start("alias /r many.txt")
        time.sleep(delay)
        victim.send_signal(signal.SIGKILL)
        victim.wait()
        out = holder.run("alias later%d=echo still works & later%d & alias" % (c.procs.index(victim), c.procs.index(victim)))
        sl.check_in("shell works after a writer was killed", "still works", out)
        bad = [l for l in alias_entries(out) if not re.fullmatch(r"(m\d{4}=v*|later\d+=echo still works|after_kill=echo got the lock)", l)]
        sl.check("no corrupt entries", bad, [])


def test_lists_vanish_with_their_last_holder(c):
    for ending in ("exit", signal.SIGKILL, signal.SIGHUP):
        s = c.holder()
        s.run("alias short_lived=echo here")
        sl.check_in("defined", "echo here", c.once("alias short_lived"))
        if ending == "exit":
            s.exit()
        else:
            s.kill(ending)
        sl.check_in("gone after %s" % ending, "No aliases defined", c.once("alias"))


def as_user(uid, gid):
    def become():
        os.setgroups([])
        os.setgid(gid)
        os.setuid(uid)
    return become


def copy_for(c, user):
    """A copy of the shell that user can run, in a scratch directory of its
    own: the build tree may sit where no other user may enter (a clone inside
    mktemp -d, a home directory of mode 0700). None when user still cannot
    run it (a /tmp mounted noexec, say)."""
    scratch = tempfile.mkdtemp(prefix="kesh-other-user-")
    c.scratch.append(scratch)
    os.chmod(scratch, 0o755)
    copy = os.path.join(scratch, "kesh")
    shutil.copy2(c.kesh, copy)
    os.chmod(copy, 0o755)
    try:
        probe = subprocess.run([copy, "/c", "echo reachable"], env=c.env, cwd=c.home, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=60, start_new_session=True,
                               preexec_fn=as_user(user.pw_uid, user.pw_gid))
    except OSError:
        return None
    return copy if b"reachable" in probe.stdout else None


def test_other_users_cannot_reach_or_plant(c):
    if os.geteuid() != 0 or not os.access("/usr/bin/python3", os.X_OK):
        print("skipped: another user needs root (and a python any user can run)")
        return
    nobody = pwd.getpwnam("nobody")
    theirs_kesh = copy_for(c, nobody)
    if theirs_kesh is None:
        print("skipped: user nobody cannot run a copy of the shell placed in " + tempfile.gettempdir())
        return
    holder = c.holder()
    holder.run("alias secret=echo root only")
    segment = sl.object_path(c.ns, "\\SHAREMEM\\AKESH-16")
    probe = subprocess.run(
        ["/usr/bin/python3", "-c", "import sys\ntry:\n open(sys.argv[1], 'r+b')\nexcept PermissionError:\n print('denied')",
         segment], preexec_fn=as_user(nobody.pw_uid, nobody.pw_gid), capture_output=True)
    sl.check("another user cannot open the list", probe.stdout.strip(), b"denied")
    theirs = c.start("alias secret & alias mine=echo nobody's", preexec=as_user(nobody.pw_uid, nobody.pw_gid),
                     program=theirs_kesh)
    out = theirs.communicate(timeout=60)[0].decode()
    sl.check_in("another user's shell has its own lists", 'Not an alias "secret"', out)
    sl.check_in("and does not change ours", 'Not an alias "mine"', holder.run("alias mine"))

    # Nobody else can create a name among ours: neither a segment nor ListLock.
    sl.check("another user cannot plant a segment among ours",
             plant(sl.object_path(c.ns + "p", "\\SHAREMEM\\AKESH-16"), segment=b"evil=echo planted\0\0"), None)
    sl.check("another user cannot plant ListLock among ours", plant(sl.object_path(c.ns, ALIAS_LOCK)), None)

    # A directory planted under the name of a user who has none yet (another
    # user created it first) is refused: that user's shells make one of their own.
    uid = 54321
    while os.path.lexists(sl.object_directory(uid)) or os.path.lexists(sl.object_directory(uid) + ".1"):
        uid += 1
    planted = sl.object_directory(uid)
    os.mkdir(planted)
    os.chmod(planted, 0o777)
    try:
        r = subprocess.run([theirs_kesh, "/c", "alias own=echo own & alias own"], env=sl.environment(c.ns + "d", c.home),
                           cwd=c.home, stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                           start_new_session=True, preexec_fn=as_user(uid, uid))
        sl.check_in("the shell works with lists of its own", "echo own", (r.stdout + r.stderr).decode())
        sl.check("nothing of it in the planted directory", os.listdir(planted), [])
        own = os.lstat(planted + ".1")
        sl.check("its own directory", (own.st_uid, oct(own.st_mode & 0o7777)), (uid, oct(0o700)))
    finally:
        shutil.rmtree(planted, ignore_errors=True)
        shutil.rmtree(planted + ".1", ignore_errors=True)


def plant(path, segment=None):
    """A process of user nobody that creates path (writable by all; shaped and
    held as a segment when segment gives its contents) and keeps it: its pid,
    or None when nobody could not create it."""
    nobody = pwd.getpwnam("nobody")
    ready_r, ready_w = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            as_user(nobody.pw_uid, nobody.pw_gid)()
            os.umask(0)
            fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o666)
            if segment is not None:
                os.ftruncate(fd, sl.SEGMENT_FILE)
                os.pwrite(fd, segment, 0)
                os.pwrite(fd, struct.pack("<II", sl.SEGMENT_MARK, 2048), sl.SEGMENT_DATA)
                fcntl.flock(fd, fcntl.LOCK_SH)
            os.write(ready_w, b"y")
            time.sleep(600)
        except OSError:
            os.write(ready_w, b"n")
        os._exit(0)
    os.close(ready_w)
    created = os.read(ready_r, 1) == b"y"
    os.close(ready_r)
    if created:
        return pid
    os.waitpid(pid, 0)
    return None


def main():
    kesh = os.path.abspath(sys.argv[1])
    return sl.run_tests((test_eight_shells_adding_at_once, test_killed_lock_holder_does_not_block,
                         test_lists_vanish_with_their_last_holder, test_other_users_cannot_reach_or_plant),
                        lambda: Case(kesh))


if __name__ == "__main__":
    sys.exit(main())
