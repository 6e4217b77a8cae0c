#!/usr/bin/env python3
"""The shell under Linux tools: a small real project built by make with SHELL
set to kesh (two C files compiled with a command line longer than 1023
characters; a failing recipe stops the build with a non-zero status), a
pipeline of grep, sed, awk, sort and xargs with single-quoted arguments that
must give what bash gives, and a "#!/usr/bin/env kesh" script run as a
program. python3 test_linux_tools.py <kesh> <build-dir>"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_runner import DEFAULT_COUNTRY, TIMEOUT_SECONDS, case_environment  # noqa: E402

# Enough defines to take the compile line past 1023 (and the old cut of a
# program's arguments near 1000) while it still fits the line buffer.
DEFINES = " ".join(f"-DSETTING_NUMBER_{i:03d}={i}" for i in range(60))

MAKEFILE = f"""SHELL := {{kesh}}
DEFINES := {DEFINES}

all: prog
\t./prog

prog: main.c greet.c
\tcc -o prog $(DEFINES) main.c greet.c

fails: prog
\tnosuchcompiler -c main.c
\techo never reached

redirected:
\tcat < nosuchfile.txt
"""

MAIN_C = """#include <stdio.h>
void greet(int n);
int main(void) { greet(SETTING_NUMBER_059); return 0; }
"""
GREET_C = """#include <stdio.h>
void greet(int n) { printf("built with %d defines\\n", n + 1); }
"""

DATA = """# name,team,score
ann,red,7
bob,blue,3
# comment line
cyd,red,9
dee,green,5
"""
PIPELINE = ("grep -v '^#' data.txt | sed 's/,/ /g' | awk '{print $2, $1, $3}' "
            "| sort -k1,1 -k3,3n | xargs -n 3 printf '%s:%s=%s\\n'")


def run(argv, cwd, env, **kw):
    return subprocess.run(argv, cwd=cwd, env=env, capture_output=True, timeout=TIMEOUT_SECONDS, **kw)


def environment(tmp, kesh_dir):
    env = case_environment(tmp, {"country": DEFAULT_COUNTRY, "clock": None, "env": {}, "line_ends": "LF"})
    env["PATH"] = kesh_dir + ":/usr/bin:/bin"
    return env


def check_make(kesh, failures):
    with tempfile.TemporaryDirectory(prefix="kesh-make-") as tmp:
        tmp = os.path.realpath(tmp)
        for name, text in (("Makefile", MAKEFILE.replace("{kesh}", kesh)), ("main.c", MAIN_C), ("greet.c", GREET_C)):
            with open(os.path.join(tmp, name), "w") as f:
                f.write(text)
        env = environment(tmp, os.path.dirname(kesh))
        line = f"cc -o prog {DEFINES} main.c greet.c"
        if len(line) <= 1023:
            failures.append(f"the compile line is only {len(line)} characters")
        built = run(["make", "all"], tmp, env)
        if built.returncode != 0 or b"built with 60 defines\n" not in built.stdout:
            failures.append(f"make all: {built.returncode} {built.stdout!r} {built.stderr!r}")
        for target, message in (("fails", b"NOSUCHCOMPILER"), ("redirected", b"nosuchfile.txt")):
            r = run(["make", target], tmp, env)
            if r.returncode == 0 or message not in r.stderr or b"never reached" in r.stdout:
                failures.append(f"make {target} must stop with an error: {r.returncode} {r.stdout!r} {r.stderr!r}")


def check_pipeline(kesh, failures):
    with tempfile.TemporaryDirectory(prefix="kesh-pipe-") as tmp:
        tmp = os.path.realpath(tmp)
        with open(os.path.join(tmp, "data.txt"), "w") as f:
            f.write(DATA)
        env = environment(tmp, os.path.dirname(kesh))
        ours = run([kesh, "/c", PIPELINE], tmp, env)
        theirs = run(["bash", "-c", PIPELINE], tmp, env)
        if ours.stdout != theirs.stdout or ours.returncode != 0 or not theirs.stdout:
            failures.append(f"pipeline: kesh {ours.stdout!r} {ours.stderr!r}, bash {theirs.stdout!r}")


def check_script(kesh, failures):
    with tempfile.TemporaryDirectory(prefix="kesh-script-") as tmp:
        tmp = os.path.realpath(tmp)
        script = os.path.join(tmp, "deploy")
        with open(script, "w") as f:
            f.write("#!/usr/bin/env kesh\n@echo off\necho deploying %1\nfalse\n")
        os.chmod(script, 0o755)
        env = environment(tmp, os.path.dirname(kesh))
        r = run(["./deploy", "site"], tmp, env)
        if r.stdout != b"deploying site\n" or r.returncode != 1:
            failures.append(f"#! script: {r.returncode} {r.stdout!r} {r.stderr!r}")
        usage = run([kesh, "--help"], tmp, env)
        if usage.returncode != 0 or not usage.stdout.startswith(b"Usage: kesh "):
            failures.append(f"--help: {usage.returncode} {usage.stdout!r}")


def main():
    kesh = os.path.abspath(sys.argv[1])
    if not shutil.which("make") or not shutil.which("cc") or not shutil.which("bash"):
        print("skipped: make, cc or bash missing")
        return 0
    failures = []
    check_make(kesh, failures)
    check_pipeline(kesh, failures)
    check_script(kesh, failures)
    for f in failures:
        print("FAIL " + f)
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
