#!/usr/bin/env python3
"""Runs one end-to-end case: python3 e2e_runner.py <path-to-kesh> <case-file>

A case file is a batch file with its expectations beside it. Lines that begin
with "::" are directives; every other line, in order, is a line of the script
the shell runs (written with CR LF line ends).

  ::ARGS: ...          the shell's arguments, split like a POSIX shell;
                       {script} stands for the script's file name and
                       {dir} for the case's directory as the host names it
                       (default: /c {script})
  ::SCRIPT: name       the script's file name (default test.btm)
  ::STDIN: text        one line of standard input (text + LF); without any,
                       standard input is /dev/null
  ::FILE: path         the lines up to ::END: form a fixture file (LF ends)
  ::FILECRLF: path     the same with CR LF line ends
  ::FILEEXEC: path     like ::FILE:, and the file gets execute permission
  ::OUT: text          one expected line of standard output (text + the
                       case's line end: CR LF, or LF under ::LINEENDS: LF)
  ::OUTRAW: text       expected bytes with Python escapes, no line end added
  ::ERR: / ::ERRRAW:   the same for standard error
  ::LINEENDS: LF|CRLF  the line ends the shell starts with (default CRLF:
                       KESH_LINEENDS=CRLF pins the LineEnds directive, so a
                       case checks CR LF bytes). A case that checks what a
                       Linux user gets writes ::LINEENDS: LF first (before its
                       ::OUT:/::ERR: lines); the shell then runs without
                       KESH_LINEENDS, with its default LineEnds=LF.
  ::OUTANY: / ::ERRANY:  do not compare that stream
  ::EXIT: n            expected exit code (default 0)
  ::ENV: NAME=value    an environment variable
  ::COUNTRY: spec      KESH_COUNTRY (default: the United States settings)
  ::CLOCK: date time   pins "now" (KESH_CLOCK=private@date time)

Each case runs in its own temporary directory, which is the current directory
and the root of drive C: (KESH_DRIVES="C=<tmp>;D=/"), with its own HOME,
XDG_CONFIG_HOME and KESH_NAMESPACE, the private clock, the recording reboot
double, LC_ALL=C, TERM=dumb, PATH=/usr/bin:/bin and (unless ::LINEENDS: LF)
KESH_LINEENDS=CRLF. Nothing else of the
caller's environment reaches the shell (sanitizer settings and KESH_PIPES,
which chooses how pipe children start, excepted).
"""
import ast
import atexit
import glob
import os
import shlex
import subprocess
import sys
import tempfile
import uuid

DEFAULT_COUNTRY = "country=1;order=mdy;date=-;time=:;decimal=.;thousands=,;clock=12"
TIMEOUT_SECONDS = 60
PASSED_THROUGH = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "MSAN_OPTIONS", "KESH_PIPES")


class CaseError(Exception):
    pass


def unescape(text):
    """Python escapes (\\r \\n \\x1b \\t ...) to bytes."""
    try:
        return ast.literal_eval('b"' + text.replace('"', '\\"') + '"')
    except (SyntaxError, ValueError) as err:
        raise CaseError(f"bad escapes in {text!r}: {err}")


def parse_case(path):
    case = {
        "args": None, "script_name": "test.btm", "stdin": None, "files": [],
        "out": b"", "err": b"", "out_any": False, "err_any": False,
        "exit": 0, "env": {}, "country": DEFAULT_COUNTRY, "clock": None, "script": [],
        "line_ends": "CRLF",
    }
    def line_end():
        return b"\r\n" if case["line_ends"] == "CRLF" else b"\n"
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8", "surrogateescape").splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.startswith("::"):
            case["script"].append(line)
            continue
        name, sep, value = line[2:].partition(":")
        if not sep:
            raise CaseError(f"line {i}: directive without ':': {line!r}")
        if value.startswith(" "):
            value = value[1:]
        if name == "ARGS":
            case["args"] = value
        elif name == "SCRIPT":
            case["script_name"] = value
        elif name == "STDIN":
            case["stdin"] = (case["stdin"] or b"") + value.encode("utf-8", "surrogateescape") + b"\n"
        elif name in ("FILE", "FILECRLF", "FILEEXEC"):
            body = []
            while i < len(lines) and lines[i] != "::END:":
                body.append(lines[i])
                i += 1
            if i >= len(lines):
                raise CaseError(f"::{name}: {value} has no ::END:")
            i += 1
            end = "\r\n" if name == "FILECRLF" else "\n"
            data = "".join(b + end for b in body).encode("utf-8", "surrogateescape")
            case["files"].append((value, data, name == "FILEEXEC"))
        elif name == "OUT":
            case["out"] += value.encode("utf-8", "surrogateescape") + line_end()
        elif name == "OUTRAW":
            case["out"] += unescape(value)
        elif name == "ERR":
            case["err"] += value.encode("utf-8", "surrogateescape") + line_end()
        elif name == "ERRRAW":
            case["err"] += unescape(value)
        elif name == "OUTANY":
            case["out_any"] = True
        elif name == "ERRANY":
            case["err_any"] = True
        elif name == "EXIT":
            case["exit"] = int(value)
        elif name == "ENV":
            key, eq, val = value.partition("=")
            if not eq:
                raise CaseError(f"line {i}: ::ENV: needs NAME=value")
            case["env"][key] = val
        elif name == "COUNTRY":
            case["country"] = value
        elif name == "CLOCK":
            case["clock"] = value
        elif name == "LINEENDS":
            if value not in ("LF", "CRLF"):
                raise CaseError(f"line {i}: ::LINEENDS: is LF or CRLF")
            if case["out"] or case["err"]:
                raise CaseError(f"line {i}: ::LINEENDS: comes before ::OUT: and ::ERR:")
            case["line_ends"] = value
        else:
            raise CaseError(f"line {i}: unknown directive ::{name}:")
    return case


def case_environment(tmp, case):
    home = os.path.join(tmp, ".home")
    config = os.path.join(home, ".config")
    os.makedirs(config, exist_ok=True)
    namespace = "e2e" + uuid.uuid4().hex[:12]
    atexit.register(remove_shared_objects, namespace)
    env = {k: os.environ[k] for k in PASSED_THROUGH if k in os.environ}
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": config,
        "KESH_NAMESPACE": namespace,
        "KESH_DRIVES": f"C={tmp};D=/",
        "KESH_COUNTRY": case["country"],
        "KESH_CLOCK": "private" if case["clock"] is None else "private@" + case["clock"],
        "KESH_REBOOT": "record:" + os.path.join(tmp, "reboot.log"),
        "LC_ALL": "C",
        "TERM": "dumb",
        "PATH": "/usr/bin:/bin",
    })
    if case.get("line_ends", "CRLF") == "CRLF":
        env["KESH_LINEENDS"] = "CRLF"
    env.update(case["env"])
    return env


def remove_shared_objects(namespace):
    """The case's shared objects: the creation lock's file, and anything a
    shell that was killed left behind."""
    for path in glob.glob(f"/dev/shm/kesh.*/kesh.*.{namespace}.*"):
        try:
            os.unlink(path)
        except OSError:
            pass


def show(label, data):
    text = data.decode("utf-8", "backslashreplace")
    lines = text.split("\n")
    print(f"--- {label} ({len(data)} bytes)")
    for line in lines:
        print("    " + repr(line))


def run_case(kesh, path):
    case = parse_case(path)
    with tempfile.TemporaryDirectory(prefix="kesh-e2e-") as tmp:
        tmp = os.path.realpath(tmp)
        script = "".join(line + "\r\n" for line in case["script"])
        with open(os.path.join(tmp, case["script_name"]), "wb") as f:
            f.write(script.encode("utf-8", "surrogateescape"))
        for rel, data, executable in case["files"]:
            target = os.path.join(tmp, rel.replace("\\", "/"))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(data)
            if executable:
                os.chmod(target, 0o755)
        args_text = case["args"] if case["args"] is not None else "/c {script}"
        args = [a.replace("{script}", case["script_name"]).replace("{dir}", tmp) for a in shlex.split(args_text)]
        feed = {"stdin": subprocess.DEVNULL} if case["stdin"] is None else {"input": case["stdin"]}
        env = case_environment(tmp, case)
        try:
            proc = subprocess.run([kesh] + args, cwd=tmp, env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  timeout=TIMEOUT_SECONDS, start_new_session=True, **feed)
        except subprocess.TimeoutExpired as err:
            print(f"FAIL {path}: no exit within {TIMEOUT_SECONDS}s")
            show("stdout so far", err.stdout or b"")
            show("stderr so far", err.stderr or b"")
            return 1

    failures = []
    if proc.returncode != case["exit"]:
        failures.append(f"exit code {proc.returncode}, expected {case['exit']}")
    if not case["out_any"] and proc.stdout != case["out"]:
        failures.append("standard output differs")
    if not case["err_any"] and proc.stderr != case["err"]:
        failures.append("standard error differs")
    if not failures:
        return 0
    print(f"FAIL {path}: " + "; ".join(failures))
    print("args: " + repr(args))
    if not case["out_any"]:
        show("expected stdout", case["out"])
    show("actual stdout", proc.stdout)
    if not case["err_any"]:
        show("expected stderr", case["err"])
    show("actual stderr", proc.stderr)
    return 1


def run_shell(kesh, args, stdin=None, env=None, files=()):
    """Runs kesh with args in a fresh case directory (the environment of an
    end-to-end case). Returns the completed process."""
    case = {"country": DEFAULT_COUNTRY, "clock": None, "env": env or {}}
    feed = {"stdin": subprocess.DEVNULL} if stdin is None else {"input": stdin}
    with tempfile.TemporaryDirectory(prefix="kesh-e2e-") as tmp:
        tmp = os.path.realpath(tmp)
        for rel, data in files:
            with open(os.path.join(tmp, rel), "wb") as f:
                f.write(data)
        return subprocess.run([os.path.abspath(kesh)] + list(args), cwd=tmp,
                              env=case_environment(tmp, case), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS, start_new_session=True, **feed)


def run_one_liner(kesh, args, expected_lines, expected_exit=0, env=None, quiet=False, raw_tail=b"",
                  stdin=None):
    """Runs kesh with args; compares standard output (the lines with CR LF, then
    raw_tail) and the exit code. Returns 0 on success, 1 on failure."""
    expected = "".join(line + "\r\n" for line in expected_lines).encode("utf-8", "surrogateescape")
    expected += raw_tail
    proc = run_shell(kesh, args, stdin=stdin, env=env)
    if proc.stdout == expected and proc.returncode == expected_exit:
        return 0
    if quiet:
        return 1
    print(f"FAIL {args!r}: exit {proc.returncode} (expected {expected_exit})")
    show("expected stdout", expected)
    show("actual stdout", proc.stdout)
    show("stderr", proc.stderr)
    return 1


def main():
    if len(sys.argv) != 3:
        print("usage: e2e_runner.py <path-to-kesh> <case-file>", file=sys.stderr)
        return 2
    try:
        return run_case(os.path.abspath(sys.argv[1]), sys.argv[2])
    except CaseError as err:
        print(f"BAD CASE {sys.argv[2]}: {err}")
        return 2


if __name__ == "__main__":
    sys.exit(main())
