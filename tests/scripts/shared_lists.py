"""Helpers for the list and keeper scripts: a private namespace per test, the
host names of the shared objects, and holding a segment the way a shell does
(a shared flock on a 0600 object with the segment mark), so a test can create
segments no shell uses."""
import atexit
import fcntl
import glob
import os
import select
import shutil
import struct
import subprocess
import tempfile
import threading
import time

SEGMENT_DATA = 65536
SEGMENT_FILE = SEGMENT_DATA + 4096
SEGMENT_MARK = 0x4B534547


failures = []


def check(what, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (what, got, want))


def check_in(what, needle, text):
    if needle not in text:
        failures.append("%s: %r not in %r" % (what, needle, text))


def report():
    """Prints the failures; the exit code."""
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


def run_tests(tests, make_case):
    """Runs each test with a fresh case (closed afterwards); a test that raises
    (a hung or crashed shell) fails, the others still run. The exit code."""
    for test in tests:
        case = make_case()
        try:
            test(case)
        except Exception as e:
            failures.append("%s: %r" % (test.__name__, e))
        finally:
            case.close()
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


def reap_children():
    """Collects the exit codes of children that have ended (the keeper's
    resident copies become ours when the test is their subreaper)."""
    codes = []
    while True:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return codes
        if pid == 0:
            return codes
        codes.append(os.waitstatus_to_exitcode(status))


def fresh_namespace(tag):
    """A namespace of this run's own; its objects (and the creation lock's
    file, which shells keep) are removed when the script ends."""
    namespace = "%s%d_%d" % (tag, os.getpid(), int(time.time() * 1000) % 100000)
    atexit.register(remove_namespace, namespace)
    return namespace


def scratch_home(prefix):
    """A temporary home directory, removed when the script ends."""
    home = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, home, True)
    return home


def object_directory(uid=None):
    """Where a user's shells keep their shared objects when XDG_RUNTIME_DIR is
    not set (the test environments leave it out): /dev/shm/kesh.<uid>."""
    uid = os.geteuid() if uid is None else uid
    return "/dev/shm/kesh.%d" % uid


def object_path(namespace, name, uid=None):
    uid = os.geteuid() if uid is None else uid
    if name.upper().startswith("\\SHAREMEM\\"):
        name = name[len("\\SHAREMEM\\"):]
    name = name.lstrip("\\/")
    mapped = "".join(
        c.upper() if c.isalnum() or c in ".-_" else "!" if c in "\\/" else "_" for c in name)
    return "%s/kesh.%d.%s.%s" % (object_directory(uid), uid, namespace, mapped)


def hold_segment(namespace, name, size=2048):
    """Creates a segment and holds it; returns the open file (close to release)."""
    path = object_path(namespace, name)
    fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o600)
    os.ftruncate(fd, SEGMENT_FILE)
    os.pwrite(fd, struct.pack("<II", SEGMENT_MARK, size), SEGMENT_DATA)
    fcntl.flock(fd, fcntl.LOCK_SH)
    return fd


def segment_size(namespace, name):
    """The logical size a segment records in its header page."""
    with open(object_path(namespace, name), "rb") as f:
        f.seek(SEGMENT_DATA)
        mark, size = struct.unpack("<II", f.read(8))
    return size if mark == SEGMENT_MARK else -1


def segment_exists(namespace, name):
    """True while some process holds the segment (as the shell judges it)."""
    path = object_path(namespace, name)
    try:
        fd = os.open(path, os.O_RDONLY)
    except FileNotFoundError:
        return False
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return False
    except BlockingIOError:
        return True
    finally:
        os.close(fd)


def remove_namespace(namespace):
    for path in glob.glob("/dev/shm/kesh.*/kesh.*.%s.*" % namespace):
        try:
            os.unlink(path)
        except OSError:
            pass


def race(kesh, env, home, writer_args, reader_args, procs):
    """Starts a shell per writer and per reader (each runs kesh /c ARGS in
    home), reads the readers' output as it comes (so no pipe fills and stalls
    them), and once every reader has ended makes stop.txt so the writers
    quit. Every process started goes into procs. (writers, readers, outputs)."""
    def start(args, out):
        return subprocess.Popen([kesh, "/c", args], env=env, cwd=home, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.PIPE, start_new_session=True)
    writers = [start(a, subprocess.DEVNULL) for a in writer_args]
    procs += writers
    readers = [start(a, subprocess.PIPE) for a in reader_args]
    procs += readers
    outputs = [b""] * len(readers)

    def collect(k):
        outputs[k] = readers[k].stdout.read()
    threads = [threading.Thread(target=collect, args=(k,)) for k in range(len(readers))]
    for t in threads:
        t.start()
    for p in readers:
        p.wait(timeout=240)
    open(os.path.join(home, "stop.txt"), "w").close()
    for p in writers:
        p.wait(timeout=120)
    for t in threads:
        t.join(timeout=30)
    return writers, readers, outputs


def environment(namespace, home):
    env = {
        "PATH": "/usr/bin:/bin",
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "KESH_NAMESPACE": namespace,
        "KESH_COUNTRY": "country=1;order=mdy;date=-;time=:;decimal=.;thousands=,;clock=12",
        "KESH_CLOCK": "private",
        "KESH_REBOOT": "record:" + os.path.join(home, "reboot.log"),
        "KESH_DRIVES": "C=%s;D=/" % home,
        "LC_ALL": "C",
        "TERM": "dumb",
        "KESH_LINEENDS": "CRLF",
    }
    return env


def run(argv, env, cwd=None, new_session=False, timeout=60, stdin=subprocess.DEVNULL, stdout=None):
    if stdout is not None:
        return subprocess.run(argv, env=env, cwd=cwd, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                              timeout=timeout, start_new_session=new_session)
    return subprocess.run(argv, env=env, cwd=cwd, stdin=stdin, capture_output=True,
                          timeout=timeout, start_new_session=new_session)


def read_pty(master, done=lambda data: False, timeout=60.0):
    """Reads what a program on the pty behind master writes until done(data)
    holds, the other end closes or the time is up; everything read."""
    data = b""
    end = time.monotonic() + timeout
    while not done(data) and time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], max(0.0, end - time.monotonic()))
        if not ready:
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the other end closed
            break
        if not chunk:
            break
        data += chunk
    return data


def wait_until(predicate, timeout=60.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.01)
    return predicate()


class RunningShell:
    """A shell reading its lines from a pipe, kept alive between commands.
    run() sends a line and returns what the shell wrote until it finished it."""
    _count = 0

    def __init__(self, kesh, env, cwd, args=(), new_session=True, preexec=None):
        import threading
        self.proc = subprocess.Popen([kesh] + list(args), env=env, cwd=cwd, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     start_new_session=new_session, preexec_fn=preexec)
        self.output = b""
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            chunk = self.proc.stdout.read1(65536)
            if not chunk:
                return
            with self.lock:
                self.output += chunk

    def run(self, line, timeout=60):
        RunningShell._count += 1
        mark = "@@done%d@@" % RunningShell._count
        start = len(self.output)
        self.proc.stdin.write((line + "\necho " + mark + "\n").encode())
        self.proc.stdin.flush()
        want = (mark + "\r\n").encode()
        if not wait_until(lambda: want in self.output[start:], timeout):
            raise AssertionError("shell did not finish %r; output %r" % (line, self.output[start:]))
        with self.lock:
            text = self.output[start:self.output.index(want, start)]
        return text.decode(errors="replace")

    def exit(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write(b"exit\n")
                self.proc.stdin.flush()
            except BrokenPipeError:
                pass
        self.proc.wait(timeout=30)
        self.reader.join(timeout=5)

    def kill(self, sig):
        os.kill(self.proc.pid, sig)
        self.proc.wait(timeout=30)


def first_line_then_close(argv, cwd, env):
    """Runs argv, reads the first line of its output and closes the pipe, as
    `| head -n 1` does. Returns (first line, standard error, exit status)."""
    proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        first = proc.stdout.readline()
        proc.stdout.close()
        err = proc.stderr.read()
        proc.wait(timeout=30)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return first, err, proc.returncode
