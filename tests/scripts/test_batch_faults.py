#!/usr/bin/env python3
"""Batch files the shell must survive: odd line ends, overlong lines, deep
nesting, a file changed or deleted while it runs, and a compressed file that
must run as its text. python3 test_batch_faults.py <kesh> <build-dir>"""
import os
import shutil
import subprocess
import sys
import tempfile
import uuid

import shared_lists as sl

KESH = os.path.abspath(sys.argv[1])
FAILURES = []


def run(files, args, timeout=30):
    """Runs kesh in a fresh directory holding files; returns (rc, out, err)."""
    tmp = tempfile.mkdtemp(prefix="kesh-batch-")
    namespace = "batchfaults" + uuid.uuid4().hex[:8]
    try:
        for name, data in files.items():
            path = os.path.join(tmp, name)
            with open(path, "wb") as f:
                f.write(data)
            if name.endswith(".sh"):
                os.chmod(path, 0o755)
        env = {
            "HOME": tmp, "XDG_CONFIG_HOME": os.path.join(tmp, ".config"),
            "KESH_NAMESPACE": namespace,
            "KESH_DRIVES": f"C={tmp};D=/", "KESH_CLOCK": "private",
            "KESH_REBOOT": f"record:{tmp}/reboot.log", "LC_ALL": "C", "TERM": "dumb",
            "PATH": "/usr/bin:/bin", "KESH_LINEENDS": "CRLF",
            "KESH_COUNTRY": "country=1;order=mdy;date=-;time=:;decimal=.;thousands=,;clock=12",
        }
        p = subprocess.run([KESH] + args, cwd=tmp, env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=timeout)
        return p.returncode, p.stdout, p.stderr
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
        sl.remove_namespace(namespace)


def check(name, condition, detail=""):
    if not condition:
        FAILURES.append(f"{name}: {detail}")


def compress(text):
    """The compressed batch format: magic, length, two character tables, nibbles."""
    first = b" etaoinsrhldcu"
    second = b"\r\nmpgfywbvkxjqz."
    nibbles = []
    for ch in text:
        if ch in first:
            nibbles.append(first.index(ch) + 2)
        elif ch in second:
            nibbles += [1, second.index(ch)]
        else:
            nibbles += [0, ch & 0x0F, ch >> 4]
    if len(nibbles) % 2:
        nibbles.append(0)
    packed = bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, len(nibbles), 2))
    return b"\xeb\xbe" + len(text).to_bytes(2, "little") + first + second + packed


def main():
    # Line ends: CR LF, LF only, CR only, and none after the last line.
    for label, sep in (("crlf", b"\r\n"), ("lf", b"\n"), ("cr", b"\r")):
        script = sep.join([b"@echo off", b"echo one", b"echo two"])
        rc, out, err = run({"t.btm": script}, ["/c", "t.btm"])
        check(f"line ends {label}", out == b"one\r\ntwo\r\n" and err == b"", (out, err))

    # A Ctrl+Z ends the file; the text before it on its line runs.
    rc, out, err = run({"z.btm": b"@echo off\r\necho before\x1a\r\necho after\r\n"}, ["/c", "z.btm"])
    check("ctrl+z", out == b"before\r\n", (out, err))

    # A line of 1500 characters is refused whole; the next line runs.
    long_line = b"echo " + b"x" * 1495
    rc, out, err = run({"l.btm": b"@echo off\r\n" + long_line + b"\r\necho end\r\n"}, ["/c", "l.btm"])
    check("long line refused", err == b"C:\\l.btm [2]  Command line too long\r\n", err)
    check("long line then goes on", out == b"end\r\n", out[-20:])

    # Ten nested CALLs work; the eleventh is refused.
    nest = b"@echo off\r\necho depth %_batch\r\nif %_batch lt 11 call n.btm\r\n"
    rc, out, err = run({"n.btm": nest}, ["/c", "n.btm"])
    expected = b"".join(b"depth %d\r\n" % i for i in range(1, 11))
    check("nesting output", out == expected, out)
    check("nesting limit", b"Exceeded batch nesting limit" in err and err.count(b"\r\n") == 1, err)

    # At the tenth level a chained start still works: it takes the running file's place.
    deep = b"@echo off\r\nif %_batch lt 10 call deep.btm\r\nif %_batch == 10 chain.btm\r\n"
    rc, out, err = run({"deep.btm": deep, "chain.btm": b"@echo off\r\necho chained at %_batch\r\n"},
                       ["/c", "deep.btm"])
    check("chain at the limit", out == b"chained at 10\r\n" and err == b"", (out, err))

    # A file changed while it runs is read again at its position after a
    # command that closes it (FOR closes the batch file).
    rewrite = (b"#!/bin/sh\nprintf '@echo off\\r\\necho one\\r\\nfor %%a in (x) do sh rw.sh\\r\\n"
               b"echo changed\\r\\n' > self.cmd\n")
    original = b"@echo off\r\necho one\r\nfor %a in (x) do sh rw.sh\r\necho original\r\n"
    rc, out, err = run({"self.cmd": original, "rw.sh": rewrite}, ["/c", "self.cmd"])
    check("changed file", out == b"one\r\nchanged\r\n", (out, err))

    # A file deleted while it runs: the line loop stops with "Batch file missing".
    gone = b"@echo off\r\necho one\r\nfor %a in (x) do rm gone.cmd\r\necho never\r\n"
    rc, out, err = run({"gone.cmd": gone}, ["/c", "gone.cmd"])
    check("deleted file output", out == b"one\r\n", (out, err))
    check("deleted file message", b"Batch file missing" in err, err)

    # A compressed file runs exactly as its text.
    text = (b"@echo off\r\nset n=0\r\n:again\r\nset n=%@eval[%n + 1]\r\n"
            b"iff %n lt 3 then\r\n  echo pass %n\r\n  goto again\r\nendiff\r\n"
            b"do i = 1 to 2\r\n  echo Loop {%i} QZX\r\nenddo\r\nloadbtm off\r\nloadbtm\r\n")
    plain = run({"p.btm": text}, ["/c", "p.btm"])
    packed = run({"c.btm": compress(text)}, ["/c", "c.btm"])
    check("compressed output", packed[1] == plain[1].replace(b"OFF", b"ON"), (plain, packed))
    check("compressed stays in memory", packed[1].endswith(b"LOADBTM is ON\r\n"), packed)
    check("plain drops its image", plain[1].endswith(b"LOADBTM is OFF\r\n"), plain)

    # An unbalanced IFF and a missing ENDDO end with the file, not in a hang.
    rc, out, err = run({"u.btm": b"@echo off\r\niff 1 == 1 then\r\necho open\r\ndo 2\r\necho body\r\n"},
                       ["/c", "u.btm"], timeout=10)
    check("unbalanced blocks", out == b"open\r\nbody\r\nbody\r\n", (out, err))

    if FAILURES:
        print("\n".join(FAILURES))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
