#!/usr/bin/env python3
"""DIR under load and under faults: a directory of 100000 entries, output into
a pipe whose reader leaves after one line, Ctrl+C in a long listing, a
directory removed while DIR /S walks the tree, and an unreadable directory in
the walk.
python3 test_dir_faults.py <kesh> <build-dir>"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

import shared_lists as sl

ENTRIES = 100000


def big_directory(kesh, tmp, env):
    big = os.path.join(tmp, "big")
    os.mkdir(big)
    for i in range(ENTRIES):
        open(os.path.join(big, "f%06d.dat" % i), "wb").close()
    bare = sl.run([kesh, "/c", "dir /b big"], env, cwd=tmp)
    names = bare.stdout.split(b"\r\n")[:-1]
    sl.check("100000: bare names", len(names), ENTRIES)
    sl.check("100000: sorted", names[:2] + names[-1:], [b"f000000.dat", b"f000001.dat", b"f099999.dat"])
    full = sl.run([kesh, "/c", "dir /h big"], env, cwd=tmp)
    sl.check_in("100000: summary", b"0 bytes in 100,000 files and 0 dirs", full.stdout)
    sl.check("100000: result", full.returncode, 0)
    interrupted(kesh, tmp, env)
    shutil.rmtree(big)


def interrupted(kesh, tmp, env):
    """Ctrl+C (SIGINT) while DIR writes a long listing ends it at once: no
    summary, the rest of the line dropped, result 3."""
    proc = subprocess.Popen([kesh, "/c", "dir big & echo not reached"], cwd=tmp, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        # The listing is megabytes long: DIR is still writing once this is read.
        first = proc.stdout.read(4096)
        proc.send_signal(signal.SIGINT)
        rest = proc.stdout.read()
        proc.wait(timeout=30)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    sl.check("interrupted: listing started", b"f00000" in first, True)
    sl.check("interrupted: no summary", b"bytes in" in rest, False)
    sl.check("interrupted: rest of the line dropped", b"not reached" in rest, False)
    sl.check("interrupted: result", proc.returncode, 3)


def tree(tmp, dirs=40, files=300):
    root = os.path.join(tmp, "tree")
    for d in range(dirs):
        path = os.path.join(root, "d%02d" % d)
        os.makedirs(path)
        for f in range(files):
            open(os.path.join(path, "file%03d.txt" % f), "wb").close()
    return root


def closed_pipe(kesh, tmp, env):
    """dir /s | head -1: DIR ends at once and quietly, as a program killed by SIGPIPE."""
    _, err, status = sl.first_line_then_close([kesh, "/c", "dir /s tree"], tmp, env)
    sl.check("closed pipe: ended by", status, -signal.SIGPIPE)
    sl.check("closed pipe: standard error", err, b"")
    inner = sl.run([kesh, "/c", "dir /s tree | head -n 1 & echo after"], env, cwd=tmp)
    sl.check("pipe inside the shell: output", inner.stdout, b"\r\nafter\r\n")
    sl.check("pipe inside the shell: standard error", inner.stderr, b"")


def removed_during_walk(kesh, tmp, env):
    """A directory removed while DIR /S is busy before it is reported with the
    system error, and the walk goes on to the directories after it."""
    proc = subprocess.Popen([kesh, "/c", "dir /s /b tree"], cwd=tmp, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        # The pipe fills long before the walk reaches d35; DIR waits in a write.
        first = proc.stdout.read(4096)
        shutil.rmtree(os.path.join(tmp, "tree", "d35"))
        rest = proc.stdout.read()
        err = proc.stderr.read()
        proc.wait(timeout=60)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    out = first + rest
    sl.check_in("removed: reported", b'"C:\\tree\\d35\\*.*"', err)
    sl.check_in("removed: later directories listed", b"C:\\tree\\d39\\file299.txt\r\n", out)
    sl.check("removed: nothing of it listed", b"C:\\tree\\d35\\file2" in out, False)
    sl.check("removed: result", proc.returncode, 2)


def as_user(uid, gid):
    def drop():
        os.setgroups([])
        os.setgid(gid)
        os.setuid(uid)
    return drop


def unreadable_in_walk(kesh, env):
    """An unreadable directory in DIR /S is reported with the system error and
    the walk goes on. Root reads every directory, so as root the case runs as
    user nobody on a copy of the shell."""
    preexec = None
    scratch = tempfile.mkdtemp(prefix="kesh-dirf-user-")
    try:
        os.chmod(scratch, 0o755)
        program = kesh
        if os.geteuid() == 0:
            import pwd
            nobody = pwd.getpwnam("nobody")
            program = os.path.join(scratch, "kesh")
            shutil.copy2(kesh, program)
            os.chmod(program, 0o755)
            preexec = as_user(nobody.pw_uid, nobody.pw_gid)
        root = tree(scratch, dirs=8, files=3)
        if preexec:
            for path, dirs, files in os.walk(scratch):
                for name in dirs + files:
                    os.chown(os.path.join(path, name), nobody.pw_uid, nobody.pw_gid)
            os.chown(scratch, nobody.pw_uid, nobody.pw_gid)
        os.chmod(os.path.join(root, "d05"), 0)
        user_env = dict(env, HOME=scratch, XDG_CONFIG_HOME=scratch, KESH_DRIVES="C=%s;D=/" % scratch)
        result = subprocess.run([program, "/c", "dir /s /b tree"], cwd=scratch, env=user_env,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=60, preexec_fn=preexec)
        sl.check_in("unreadable: reported", b'SYS0005: Access to the file or directory is denied. "C:\\tree\\d05\\*.*"', result.stderr)
        sl.check("unreadable: reported once", result.stderr.count(b"SYS0005"), 1)
        sl.check_in("unreadable: walk goes on", b"C:\\tree\\d07\\file002.txt", result.stdout)
        sl.check("unreadable: result", result.returncode, 2)
    finally:
        os.chmod(os.path.join(scratch, "tree", "d05"), 0o755)
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    kesh = os.path.abspath(sys.argv[1])
    namespace = sl.fresh_namespace("dirf")
    with tempfile.TemporaryDirectory(prefix="kesh-dirf-") as tmp:
        env = sl.environment(namespace, tmp)
        big_directory(kesh, tmp, env)
        tree(tmp)
        closed_pipe(kesh, tmp, env)
        unreadable_in_walk(kesh, env)
        removed_during_walk(kesh, tmp, env)
    sl.remove_namespace(namespace)
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
