#!/usr/bin/env python3
"""Ctrl+C at the prompt, the kill signal and the terminal going away.
python3 test_signals.py <kesh> <build-dir>"""
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_runner import DEFAULT_COUNTRY, case_environment  # noqa: E402

PROMPT = b"[c:\\]"


class Shell:
    """kesh reading a pipe that stays open, in its own session (no terminal)."""

    def __init__(self, kesh, tmp):
        env = case_environment(tmp, {"country": DEFAULT_COUNTRY, "clock": None, "env": {}})
        self.proc = subprocess.Popen([kesh], cwd=tmp, env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     start_new_session=True)
        self.out = b""

    def read_until(self, text, timeout=60.0):
        deadline = time.monotonic() + timeout
        while text not in self.out:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"never saw {text!r}; output so far {self.out!r}")
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 4096)
                if not chunk:
                    raise AssertionError(f"output ended before {text!r}: {self.out!r}")
                self.out += chunk
        return self.out

    def send(self, sig):
        self.proc.send_signal(sig)

    def wait(self, timeout=60.0):
        return self.proc.wait(timeout=timeout)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def check(name, condition, detail=""):
    if not condition:
        raise AssertionError(f"{name}: {detail}")


def ctrl_c_at_the_prompt(kesh, tmp):
    s = Shell(kesh, tmp)
    try:
        s.read_until(PROMPT)
        s.send(signal.SIGINT)
        s.read_until(PROMPT + b"^C\r\n" + PROMPT)
        s.proc.stdin.write(b"echo still here\n")
        s.proc.stdin.flush()
        s.read_until(b"still here\r\n")
        s.proc.stdin.close()
        check("exit after Ctrl+C", s.wait() == 0, str(s.proc.returncode))
    finally:
        s.close()


def ends_with(sig, code):
    def run(kesh, tmp):
        s = Shell(kesh, tmp)
        try:
            s.read_until(PROMPT)
            s.send(sig)
            status = s.wait()
            check(f"exit code after {sig.name}", status == code, str(status))
        finally:
            s.close()
    return run


def children_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def kill_while_a_program_runs(kesh, tmp):
    s = Shell(kesh, tmp)
    try:
        s.read_until(PROMPT)
        s.proc.stdin.write(b'sh -c "echo started; exec sleep 30"\n')
        s.proc.stdin.flush()
        s.read_until(b"started")
        programs = children_of(s.proc.pid)
        check("the program runs", programs, "no child found")
        s.send(signal.SIGTERM)
        check("exit code after SIGTERM", s.wait() == 3, str(s.proc.returncode))
        deadline = time.monotonic() + 60
        while any(alive(p) for p in programs) and time.monotonic() < deadline:
            time.sleep(0.05)
        check("the program was killed with the shell", not any(alive(p) for p in programs), str(programs))
    finally:
        s.close()


def main():
    kesh = os.path.abspath(sys.argv[1])
    tests = [ctrl_c_at_the_prompt, ends_with(signal.SIGTERM, 3), ends_with(signal.SIGHUP, 129),
             kill_while_a_program_runs]
    failures = 0
    for test in tests:
        with tempfile.TemporaryDirectory(prefix="kesh-sig-") as tmp:
            try:
                test(kesh, os.path.realpath(tmp))
            except AssertionError as err:
                print(f"FAIL: {err}")
                failures += 1
    print(f"{failures} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
