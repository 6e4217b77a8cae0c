#!/usr/bin/env python3
"""COPY /S against the tree it copied: every file's bytes, permission bits,
modification time (to the nanosecond) and user.* extended attributes equal
the source's, for names with blanks and UTF-8, sizes from 0 to 1 MB, nested
directories. The comparison is made here, from the files, not by the shell.
python3 test_copy_reference.py <kesh> <build-dir> [files]"""
import filecmp
import os
import random
import sys
import tempfile

import shared_lists as sl

NAMES = ["plain", "with blank", "naïve café", "日本語 ファイル", "Ünïcödé-ß", "tab\there", "many   blanks"]
MODES = [0o644, 0o600, 0o755, 0o640, 0o664]


def make_tree(root, count, rng):
    files = []
    dirs = [root]
    for d in range(count // 200 + 1):
        parent = rng.choice(dirs)
        path = os.path.join(parent, "%s dir %d" % (rng.choice(NAMES), d))
        os.makedirs(path, exist_ok=True)
        dirs.append(path)
    xattrs_work = True
    for i in range(count):
        directory = rng.choice(dirs)
        path = os.path.join(directory, "%s %d.%s" % (rng.choice(NAMES), i, rng.choice(["txt", "bin", "dat", "x"])))
        size = rng.choice([0, 1, 17, 512, 4095, 4096, 65536]) if i % 50 else rng.randrange(0, 1024 * 1024)
        with open(path, "wb") as f:
            f.write(rng.randbytes(size))
        os.chmod(path, rng.choice(MODES))
        os.utime(path, ns=(1_600_000_000_000_000_000 + rng.randrange(10**15), 1_500_000_000_123_456_789 + i * 1_000_003))
        if xattrs_work and i % 7 == 0:
            try:
                os.setxattr(path, "user.test", rng.randbytes(rng.randrange(1, 200)))
                os.setxattr(path, "user.second", b"value %d" % i)
            except OSError:
                xattrs_work = False
        files.append(os.path.relpath(path, root))
    return files, xattrs_work


def user_xattrs(path):
    return {n: os.getxattr(path, n) for n in os.listxattr(path) if n.startswith("user.")}


def main():
    kesh = os.path.abspath(sys.argv[1])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
    namespace = sl.fresh_namespace("cpr")
    rng = random.Random(19)
    with tempfile.TemporaryDirectory(prefix="kesh-cpr-") as tmp:
        src = os.path.join(tmp, "src")
        os.makedirs(src)
        files, xattrs = make_tree(src, count, rng)
        env = sl.environment(namespace, tmp)
        proc = sl.run([kesh, "/c", "copy /s /q src dst"], env, cwd=tmp, timeout=600)
        sl.check("COPY /S result", proc.returncode, 0)
        sl.check("COPY /S errors", proc.stderr, b"")
        dst = os.path.join(tmp, "dst")
        problems = []
        for rel in files:
            a, b = os.path.join(src, rel), os.path.join(dst, rel)
            if not os.path.exists(b):
                problems.append("missing " + rel)
                continue
            sa, sb = os.stat(a), os.stat(b)
            if not filecmp.cmp(a, b, shallow=False):
                problems.append("bytes differ " + rel)
            if sa.st_mode != sb.st_mode:
                problems.append("mode %o != %o %s" % (sa.st_mode, sb.st_mode, rel))
            if sa.st_mtime_ns != sb.st_mtime_ns:
                problems.append("mtime differs " + rel)
            if xattrs and user_xattrs(a) != user_xattrs(b):
                problems.append("extended attributes differ " + rel)
        sl.check("files that differ (of %d)" % len(files), problems[:10], [])
        extra = sum(len(f) for _, _, f in os.walk(dst)) - len(files)
        sl.check("files in the copy that the source lacks", extra, 0)
    sl.remove_namespace(namespace)
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
