#!/usr/bin/env python3
"""COPY /S of trees of a few hundred files, which COPY copies several at a
time: what it prints (name lines, errors, the count) comes out in the order
of one copy after another, which the dry run (/N) shows; an unreadable file
and a FIFO in the middle are reported in their places and the rest is copied; a full disk in
the middle stops the copy with exactly the files before it in place, whole,
and nothing after it (a later file finished side by side is taken back);
Ctrl+C over earlier targets leaves each the earlier file or the whole copy,
the first ones replaced, no temporary behind.
python3 test_copy_parallel.py <kesh> <build-dir>"""
import os
import resource
import signal
import subprocess
import sys
import tempfile

import shared_lists as sl

MB = 1024 * 1024


def make_tree(root, big=None):
    """4 directories of 80 files; returns {relative name: bytes}."""
    files = {}
    for d in range(4):
        for f in range(80):
            rel = os.path.join("d%02d" % d, "f%03d.txt" % f)
            files[rel] = (b"%s " % rel.encode()) * (f * 7 % 50 + 1)
    if big:
        files[big] = bytes(range(256)) * (2 * MB // 256)
    for rel, data in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
        with open(os.path.join(root, rel), "wb") as f:
            f.write(data)
    return files


def kesh_lines(kesh, env, tmp, line, limit_kb=None):
    """Runs line with both streams into one file; (result, lines)."""
    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit_kb * 1024, limit_kb * 1024))
    log = os.path.join(tmp, "log.txt")
    proc = subprocess.run([kesh, "/c", line + " >& log.txt"], cwd=tmp, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120, preexec_fn=limit if limit_kb else None)
    with open(log, "rb") as f:
        lines = f.read().decode().split("\r\n")
    os.unlink(log)
    return proc.returncode, lines


def copied_files(root):
    found = {}
    for directory, _, names in os.walk(root):
        for name in names:
            path = os.path.join(directory, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


def name_line(lines, rel):
    return next(i for i, text in enumerate(lines) if text.startswith("C:\\src\\" + rel.replace("/", "\\") + " "))


def unreadable_in_the_middle(kesh, env, tmp):
    files = make_tree(os.path.join(tmp, "src"))
    os.symlink("gone", os.path.join(tmp, "src", "d01", "f040b.txt"))
    # A FIFO met in the tree is refused at once, not waited on for a writer.
    os.mkfifo(os.path.join(tmp, "src", "d02", "f020p.txt"))
    result, dry = kesh_lines(kesh, env, tmp, "copy /s /n src dst")
    sl.check("dry run: every file named, none copied", (len(dry), dry[-2:]), (324, ["     0 files copied", ""]))
    at, fifo = name_line(dry, "d01/f040b.txt"), name_line(dry, "d02/f020p.txt")
    want = (dry[:at + 1] + ['SYS0002: The system cannot find the file specified. "C:\\src\\d01\\f040b.txt"']
            + dry[at + 1:fifo + 1] + ['SYS0005: Access to the file or directory is denied. "C:\\src\\d02\\f020p.txt"']
            + dry[fifo + 1:-2] + ["   320 files copied", ""])
    result, lines = kesh_lines(kesh, env, tmp, "copy /s src dst")
    sl.check("unreadable file: result", result, 2)
    sl.check("unreadable file: lines, error and count in order", lines, want)
    sl.check("unreadable file: every other file copied whole", copied_files(os.path.join(tmp, "dst")), files)

    # Quiet, the copy makes the same files and prints only the error.
    result, lines = kesh_lines(kesh, env, tmp, "copy /s /q src quiet")
    sl.check("quiet: only the errors", (result, lines), (2, [want[at + 1], want[fifo + 2], ""]))
    sl.check("quiet: every other file copied whole", copied_files(os.path.join(tmp, "quiet")), files)


def full_disk_in_the_middle(kesh, env, tmp):
    big = os.path.join("d02", "f040.txt")
    files = make_tree(os.path.join(tmp, "src"), big=big)
    result, dry = kesh_lines(kesh, env, tmp, "copy /s /n src dst")
    at = name_line(dry, big)
    result, lines = kesh_lines(kesh, env, tmp, "copy /s src dst", limit_kb=1024)
    sl.check("full disk: result", result, 2)
    sl.check("full disk: lines, error and count", lines,
             dry[:at + 1] + ['Insufficient disk space for "C:\\dst\\d02\\f040.txt"', "   %d files copied" % at, ""])
    before = {rel: files[rel] for rel in (line.split(" => ")[0][len("C:\\src\\"):].replace("\\", "/")
                                          for line in dry[:at])}
    sl.check("full disk: exactly the files before it, whole", copied_files(os.path.join(tmp, "dst")), before)


def interrupted_over_earlier_targets(kesh, env, tmp):
    src, dst = os.path.join(tmp, "src"), os.path.join(tmp, "dst")
    os.makedirs(src)
    os.makedirs(dst)
    names = ["f%02d.bin" % i for i in range(16)]
    for i, name in enumerate(names):
        with open(os.path.join(src, name), "wb") as f:
            f.write(bytes([i]) * (8 * MB))
        with open(os.path.join(dst, name), "wb") as f:
            f.write(b"earlier %d" % i)

    def replaced():
        return [n for n in names if os.path.getsize(os.path.join(dst, n)) == 8 * MB]
    proc = subprocess.Popen([kesh, "/c", "copy /s /q src dst"], cwd=tmp, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    while proc.poll() is None and not replaced():
        pass
    midway = proc.poll() is None
    if midway:
        os.kill(proc.pid, signal.SIGINT)
    proc.wait(timeout=120)
    done = replaced()
    print("SIGINT %s (%d of %d replaced)" % ("reached the copy midway" if midway else "came after the copy",
                                             len(done), len(names)))
    damaged = []
    for i, name in enumerate(names):
        with open(os.path.join(dst, name), "rb") as f:
            data = f.read()
        if data not in (b"earlier %d" % i, bytes([i]) * (8 * MB)):
            damaged.append(name)
    sl.check("SIGINT: every target the earlier file or the whole copy", damaged, [])
    sl.check("SIGINT: the files replaced are the first ones", done, names[:len(done)])
    sl.check("SIGINT: no temporary left", [n for n in os.listdir(dst) if n.startswith(".~kesh")], [])


def main():
    kesh = os.path.abspath(sys.argv[1])
    namespace = sl.fresh_namespace("cpp")
    for test in (unreadable_in_the_middle, full_disk_in_the_middle, interrupted_over_earlier_targets):
        with tempfile.TemporaryDirectory(prefix="kesh-cpp-") as tmp:
            test(kesh, sl.environment(namespace, tmp), tmp)
    sl.remove_namespace(namespace)
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
