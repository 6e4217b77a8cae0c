#!/usr/bin/env python3
"""COPY and MOVE lose no data when things go wrong: a full disk (a file-size
limit), Ctrl+C and a hard kill in the middle of a 200 MB copy, a MOVE across
two file systems killed in the middle, and a source that vanishes during /S.
Each check looks at the files themselves, not at what the shell says.
python3 test_copy_faults.py <kesh> <build-dir>"""
import glob
import hashlib
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

import shared_lists as sl

MB = 1024 * 1024


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(MB), b""):
            h.update(block)
    return h.hexdigest()


def temporaries(directory):
    return glob.glob(os.path.join(directory, ".~kesh.*"))


def big_file(path, size):
    block = bytes(range(256)) * 4096   # 1 MB that is not all one byte
    with open(path, "wb") as f:
        for i in range(size // MB):
            f.write(block[i % 256:] + block[:i % 256])


def limited(kb):
    def set_limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (kb * 1024, kb * 1024))
    return set_limit


def run(kesh, env, tmp, line, limit_kb=None):
    return subprocess.run([kesh, "/c", line], cwd=tmp, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=120, preexec_fn=limited(limit_kb) if limit_kb else None)


def full_disk(kesh, env, tmp):
    write(os.path.join(tmp, "src.bin"), b"s" * (3 * MB))
    write(os.path.join(tmp, "dst.bin"), b"earlier target")
    proc = run(kesh, env, tmp, "copy src.bin dst.bin", limit_kb=1024)
    sl.check("full disk: result", proc.returncode, 2)
    sl.check_in("full disk: report", b'Insufficient disk space for "C:\\dst.bin"', proc.stderr)
    sl.check("full disk: earlier target kept", read(os.path.join(tmp, "dst.bin")), b"earlier target")
    sl.check("full disk: no partial file", temporaries(tmp), [])

    # A concatenation into a new file leaves no file at all.
    write(os.path.join(tmp, "a.txt"), b"a" * (600 * 1024))
    write(os.path.join(tmp, "b.txt"), b"b" * (600 * 1024))
    proc = run(kesh, env, tmp, "copy /b a.txt+b.txt joined.txt", limit_kb=1024)
    sl.check("full disk concatenation: result", proc.returncode, 2)
    sl.check("full disk concatenation: no target", os.path.exists(os.path.join(tmp, "joined.txt")), False)

    # An append in place is cut back to the earlier length.
    proc = run(kesh, env, tmp, "copy /b a.txt+b.txt", limit_kb=1024)
    sl.check("full disk append: result", proc.returncode, 2)
    sl.check("full disk append: earlier contents", read(os.path.join(tmp, "a.txt")), b"a" * (600 * 1024))
    sl.check("full disk append: no temporary", temporaries(tmp), [])
    # An ASCII append writes over the Ctrl+Z that ended the text: it comes back too.
    write(os.path.join(tmp, "z.txt"), b"text\x1a")
    proc = run(kesh, env, tmp, "copy z.txt+b.txt+a.txt", limit_kb=1024)
    sl.check("full disk ASCII append: result", proc.returncode, 2)
    sl.check("full disk ASCII append: earlier contents", read(os.path.join(tmp, "z.txt")), b"text\x1a")


def interrupted_copy(kesh, env, tmp, sig):
    name = signal.Signals(sig).name
    source, target = os.path.join(tmp, "big.bin"), os.path.join(tmp, "target.bin")
    if not os.path.exists(source):
        big_file(source, 200 * MB)
    write(target, b"the earlier target")
    proc = subprocess.Popen([kesh, "/c", "copy /q big.bin target.bin"], cwd=tmp, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    # The signal goes when the copy is under way (its temporary exists), or at
    # once when the copy was over before the first look.
    while proc.poll() is None and not temporaries(tmp):
        pass
    midway = proc.poll() is None
    if midway:
        os.kill(proc.pid, sig)
    proc.wait(timeout=120)
    print("%s %s" % (name, "reached the copy midway" if midway else "came after the copy"))
    data_ok = read(target) == b"the earlier target" or digest(target) == digest(source)
    sl.check("%s: target is the earlier file or the whole copy" % name, data_ok, True)
    left = temporaries(tmp)
    if sig == signal.SIGINT:
        sl.check("SIGINT: no temporary left", left, [])
    else:
        sl.check("SIGKILL: at most one temporary", len(left) <= 1, True)
        # The next COPY into the directory clears what the killed one left.
        run(kesh, env, tmp, "copy /q nothing.txt x.txt")
        write(os.path.join(tmp, "one.txt"), b"1")
        run(kesh, env, tmp, "copy /q one.txt two.txt")
        sl.check("SIGKILL: stale temporary removed by the next copy", temporaries(tmp), [])


def move_across_drives_killed(kesh, env, tmp):
    other = tempfile.mkdtemp(prefix="kesh-move-", dir="/dev/shm")
    try:
        env = dict(env, KESH_DRIVES="C=%s;E=%s" % (tmp, other))
        # Across file systems the file is copied, then deleted; the space it held is freed.
        write(os.path.join(tmp, "one.bin"), b"1" * 10000)
        proc = run(kesh, env, tmp, "move one.bin e:\\")
        sl.check_in("MOVE across drives: count and bytes freed", b"     1 file moved         12,288 bytes freed\r\n",
                    proc.stdout)
        sl.check("MOVE across drives: source gone", os.path.exists(os.path.join(tmp, "one.bin")), False)
        sl.check("MOVE across drives: target whole", read(os.path.join(other, "one.bin")), b"1" * 10000)
        src = os.path.join(tmp, "tree")
        originals = {}
        for d in range(4):
            os.makedirs(os.path.join(src, "d%d" % d))
            for f in range(100):
                rel = os.path.join("d%d" % d, "f%03d.bin" % f)
                data = hashlib.sha256(rel.encode()).digest() * (8192 + f)
                write(os.path.join(src, rel), data)
                originals[rel] = hashlib.sha256(data).hexdigest()
        proc = subprocess.Popen([kesh, "/c", "move /s /q tree e:\\moved"], cwd=tmp, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        moved = os.path.join(other, "moved")
        while proc.poll() is None and len(glob.glob(os.path.join(moved, "*", "*.bin"))) < 50:
            pass
        if proc.poll() is None:
            os.kill(proc.pid, signal.SIGKILL)
        proc.wait(timeout=120)
        lost = []
        for rel, want in originals.items():
            places = [p for p in (os.path.join(src, rel), os.path.join(moved, rel)) if os.path.exists(p)]
            if not any(digest(p) == want for p in places):
                lost.append(rel)
        sl.check("MOVE killed: files lost or damaged", lost, [])
    finally:
        shutil.rmtree(other, ignore_errors=True)


def vanishing_source(kesh, env, tmp):
    tree = os.path.join(tmp, "vtree")
    os.makedirs(os.path.join(tree, "sub"))
    for i in range(5):
        write(os.path.join(tree, "sub", "f%d.txt" % i), b"%d" % i)
    # A name the listing shows whose file is gone by the time it is copied.
    os.symlink("gone-before-copy", os.path.join(tree, "sub", "f2b.txt"))
    proc = run(kesh, env, tmp, "copy /s /q vtree vcopy")
    sl.check("vanished source: result", proc.returncode, 2)
    sl.check_in("vanished source: reported", b"f2b.txt", proc.stderr)
    copied = sorted(os.listdir(os.path.join(tmp, "vcopy", "sub")))
    sl.check("vanished source: the others copied", copied, ["f%d.txt" % i for i in range(5)])

    # Files deleted while a COPY /S runs: every file that arrives is whole.
    race = os.path.join(tmp, "race")
    os.makedirs(race)
    for i in range(2000):
        write(os.path.join(race, "r%04d.txt" % i), b"%04d" % i * 64)
    proc = subprocess.Popen([kesh, "/c", "copy /s /q race racecopy"], cwd=tmp, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
    for i in range(1999, 0, -2):
        try:
            os.unlink(os.path.join(race, "r%04d.txt" % i))
        except FileNotFoundError:
            pass
    err = proc.communicate(timeout=120)[1]
    sl.check("race: the copy ended by itself", proc.returncode in (0, 2), True)
    target = os.path.join(tmp, "racecopy")
    damaged = [n for n in os.listdir(target) if read(os.path.join(target, n)) != b"%s" % n[1:5].encode() * 64]
    sl.check("race: damaged copies", damaged, [])
    missing = [n for n in ("r%04d.txt" % i for i in range(0, 2000, 2)) if not os.path.exists(os.path.join(target, n))]
    sl.check("race: files never deleted all arrived", missing, [])
    if proc.returncode == 2:
        sl.check_in("race: what vanished was reported", b"SYS0002", err)


def main():
    kesh = os.path.abspath(sys.argv[1])
    namespace = sl.fresh_namespace("cpf")
    for test in (full_disk, lambda k, e, t: interrupted_copy(k, e, t, signal.SIGINT),
                 lambda k, e, t: interrupted_copy(k, e, t, signal.SIGKILL), move_across_drives_killed,
                 vanishing_source):
        with tempfile.TemporaryDirectory(prefix="kesh-cpf-") as tmp:
            test(kesh, sl.environment(namespace, tmp), tmp)
    sl.remove_namespace(namespace)
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
