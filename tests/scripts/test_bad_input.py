#!/usr/bin/env python3
"""Bad input never crashes the shell: overlong lines, unbalanced quotes and
parentheses, hundreds of arguments, binary bytes, empty lines, a lone "^",
nesting deep enough to run the stack out.
python3 test_bad_input.py <kesh> <build-dir>"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_runner import run_shell  # noqa: E402


def binary_lines():
    rng = random.Random(1994)
    return b"\n".join(bytes(rng.randrange(256) for _ in range(rng.randrange(1, 400))) for _ in range(60))


# (name, arguments, standard input, check(stdout, stderr) -> problem or None)
CASES = [
    # A line that does not fit is refused whole: no part of it runs.
    ("overlong typed line", [], b"echo " + b"x" * 5000 + b"\necho next\n",
     lambda out, err: None if b"xx" not in out and b"next\r\n" in out and err == b"Command line too long\r\n"
     else "an overlong line must be refused whole"),
    ("overlong command", ["/c", "echo " + "y" * 3000], None,
     lambda out, err: None if out == b"" and err == b"Command line too long\r\n" else "long command not refused"),
    ("unclosed back-quote", ["/c", "echo `open & echo no"], None,
     lambda out, err: None if out == b"" and err else "expected only a report"),
    ("unclosed double quote", ["/c", 'echo "open & echo yes'], None,
     lambda out, err: None if out == b'"open & echo yes\r\n' else "the quote should run to the end"),
    ("unbalanced parenthesis", ["/c", "(echo a"], None,
     lambda out, err: None if out == b"More? " and b"(echo a" in err else "expected the unbalanced report"),
    ("closing parenthesis only", ["/c", "echo a)"], None,
     lambda out, err: None if out == b"a)\r\n" else "a stray ) is text"),
    ("300 arguments", ["/c", "echo " + " ".join(["a"] * 300)], None,
     lambda out, err: None if out == (" ".join(["a"] * 300)).encode() + b"\r\n" else "arguments lost"),
    ("binary bytes", [], binary_lines(), lambda out, err: None),
    ("empty and blank lines", [], b"\n   \n\t\n,;=\n", lambda out, err: None if err == b"" else "blank lines reported"),
    ("lone escape at the end", ["/c", "echo ^"], None,
     lambda out, err: None if out.endswith(b"ECHO is OFF\r\n") else "expected ECHO state after the continuation"),
    ("deep nesting", ["/c", "(" * 400 + "echo deep" + ")" * 400], None,
     lambda out, err: None if err and b"deep" not in out else "expected the stack report"),
    ("NUL bytes in a typed line", [], b"echo a\x00b\n", lambda out, err: None),
    # A list file is read a line at a time: a NUL ends its line, and a line
    # longer than the buffer is reported and skipped whole.
    ("NUL bytes and a 3 MB line in a list file", ["/c", "alias /r bin.txt & alias /r big.txt & alias"], None,
     lambda out, err: None if out == b"a=b\r\nx=1\r\n" and err == b"Command line too long\r\n" else "list damaged",
     [("bin.txt", b"a=b\x00c=d\nq\x00\x00=1\nx=1\n"), ("big.txt", b"k=" + b"v" * 3000000)]),
]


def main():
    kesh = sys.argv[1]
    failures = 0
    for name, args, stdin, check, *files in CASES:
        proc = run_shell(kesh, args, stdin=stdin, files=files[0] if files else ())
        problem = None
        if proc.returncode < 0 or proc.returncode >= 128:
            problem = f"ended by signal or crash ({proc.returncode})"
        else:
            problem = check(proc.stdout, proc.stderr)
        if problem:
            failures += 1
            print(f"FAIL {name}: {problem}\n  stdout {proc.stdout[:300]!r}\n  stderr {proc.stderr[:300]!r}")
    print(f"{failures} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
