#!/usr/bin/env python3
"""The shell's own switches and the start-up command.
python3 test_startup_switches.py <kesh> <build-dir>"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_runner import DEFAULT_COUNTRY, case_environment, run_one_liner, run_shell  # noqa: E402

BANNER = ["", "KESH/16 2.51   OS/2 Version is 3.0", ""]
PROMPT = b"[c:\\]"

# (arguments, standard output lines, raw tail, exit code). Standard input is
# empty, so a shell that stays interactive shows one prompt and ends.
CASES = [
    (["/c", "echo", "hi"], ["hi"], b"", 0),
    (["/cecho", "joined"], ["joined"], b"", 0),             # /Cdir as one word
    (["-C", "echo", "dash"], ["dash"], b"", 0),
    (["/Q", "/S", "/c", "echo", "quiet"], ["quiet"], b"", 0),
    (["/c", "echo hi & exit 3"], ["hi"], b"", 3),
    (["/c", "exit"], [], b"", 0),
    (["/c"], [], b"", 0),
    (["/c", "kesh"], BANNER, PROMPT, 0),                    # /C with the shell's own name stays
    (["/k", "echo", "kept"], BANNER + ["kept", ""], PROMPT, 0),
    (["/kecho", "joined"], BANNER + ["joined", ""], PROMPT, 0),
    (["echo", "plain"], BANNER + ["plain", ""], PROMPT, 0),
    (["/x"], BANNER, PROMPT, 0),                            # reported, then interactive
    (["-x"], BANNER + [""], PROMPT, 0),                     # run as the start-up command
    (["/c", "echo quoted"], ["quoted"], b"", 0),            # quoted in the tail, then unquoted
    (["/c echo whole"], ["whole"], b"", 0),                 # the whole tail in quotes loses them
    ([], BANNER, PROMPT, 0),
]


def ini_file_forms(kesh):
    """@inifile names the INI file in every form a path takes, with /C and
    interactively, and is only read: a name that cannot be read is reported,
    never run. The INI file sets CommandSep=~."""
    failures = 0
    with tempfile.TemporaryDirectory(prefix="kesh-ini-") as tmp:
        tmp = os.path.realpath(tmp)
        os.mkdir(os.path.join(tmp, "sub"))
        with open(os.path.join(tmp, "sub", "ka.ini"), "w") as f:
            f.write("CommandSep=~\n")
        # C: is the host's root here, so that a host path names the file as typed.
        env = case_environment(tmp, {"country": DEFAULT_COUNTRY, "clock": None, "env": {"KESH_DRIVES": f"C=/;D={tmp}"}})
        forms = ["sub/ka.ini", "sub\\ka.ini", tmp + "/sub/ka.ini", "D:\\sub\\ka.ini", '"sub/ka.ini"', "./sub/ka.ini"]
        for form in forms:
            for args, stdin in ((["@" + form, "/c", "echo a~echo b"], b""), (["@" + form], b"echo a~echo b\n")):
                proc = subprocess.run([os.path.abspath(kesh)] + args, cwd=tmp, env=env, input=stdin,
                                      capture_output=True, timeout=60, start_new_session=True)
                if b"a\r\nb\r\n" not in proc.stdout or proc.stderr:
                    print(f"FAIL {args!r}: {proc.stdout!r} {proc.stderr!r}")
                    failures += 1
        missing = subprocess.run([os.path.abspath(kesh), "@" + tmp + "/none.ini"], cwd=tmp, env=env, input=b"",
                                 capture_output=True, timeout=60, start_new_session=True)
        if b"none.ini" not in missing.stderr or b"Unknown command" in missing.stderr or b"SYS000" not in missing.stderr:
            print(f"FAIL a missing @inifile: {missing.stderr!r}")
            failures += 1
    return failures


def main():
    kesh = sys.argv[1]
    failures = 0
    for args, lines, tail, code in CASES:
        failures += run_one_liner(kesh, args, lines, code, raw_tail=tail)
    # An invalid switch letter after "/" is reported with its word; after "-" it
    # is a command.
    slash = run_shell(kesh, ["/x", "/c", "echo", "y"])
    if b"/x" not in slash.stderr or slash.stdout != b"y\r\n":
        print(f"FAIL /x report: {slash.stdout!r} {slash.stderr!r}")
        failures += 1
    dash = run_shell(kesh, ["-x"])
    if b"-X" not in dash.stderr:
        print(f"FAIL -x runs as a command: {dash.stderr!r}")
        failures += 1
    failures += ini_file_forms(kesh)
    print(f"{failures} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
