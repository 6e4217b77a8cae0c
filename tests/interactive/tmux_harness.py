"""Drives kesh on a real terminal: tmux on a private socket with a fixed window.

    from tmux_harness import Session
    with Session(kesh_path) as s:          # starts kesh in a fresh tmux server
        s.wait_for("[c:\\]")               # polls the screen, never sleeps blindly
        s.type_line("echo hello")
        s.wait_for("hello")

Session(command=None) starts kesh itself; Session(kesh, shell=True) starts
/bin/sh in the pane instead, so a test can run commands around kesh (for
example `stty -a` before and after). Every session gets its own temporary
directory (drive C: and the current directory), HOME, config directory,
KESH_NAMESPACE, pinned country, private clock and recording reboot double,
like the end-to-end cases. The tmux server is killed by its own socket when
the session ends.
"""
import glob
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import uuid

# How long a wait for a screen state may take before the test fails. A state
# that comes arrives in well under a second on an idle machine; the margin is
# for a machine with every core busy, and costs nothing when the state comes.
WAIT_SECONDS = 60.0

DEFAULT_COUNTRY = "country=1;order=mdy;date=-;time=:;decimal=.;thousands=,;clock=12"


class HarnessError(AssertionError):
    pass


class Session:
    def __init__(self, kesh, args=(), width=80, height=25, shell=False, env=None, clock=None):
        self.kesh = os.path.abspath(kesh)
        self.socket = "kesh-" + uuid.uuid4().hex[:12]
        self.tmp = os.path.realpath(tempfile.mkdtemp(prefix="kesh-tmux-"))
        self.width, self.height = width, height
        home = os.path.join(self.tmp, ".home")
        os.makedirs(os.path.join(home, ".config"), exist_ok=True)
        self.env = {
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "KESH_NAMESPACE": "tmux" + uuid.uuid4().hex[:12],
            "KESH_DRIVES": f"C={self.tmp};D=/",
            "KESH_COUNTRY": DEFAULT_COUNTRY,
            "KESH_CLOCK": "private" if clock is None else "private@" + clock,
            "KESH_REBOOT": "record:" + os.path.join(self.tmp, "reboot.log"),
            "LC_ALL": "C",
            "TERM": "xterm-256color",
            "PATH": "/usr/bin:/bin",
            "KESH_LINEENDS": "CRLF",
        }
        for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if k in os.environ:
                self.env[k] = os.environ[k]
        if env:
            self.env.update(env)
        program = ["/bin/sh"] if shell else [self.kesh] + list(args)
        # A small sh around the program records its exit status in a file
        # (tmux does not always learn the status of a pane's process). It
        # ignores Ctrl+C and Ctrl+Break itself, which the terminal sends to it
        # too; the program installs its own handlers.
        self.status_file = os.path.join(self.tmp, ".exit-status")
        inner = "env -i " + " ".join(shlex.quote(f"{k}={v}") for k, v in self.env.items())
        inner += " " + " ".join(shlex.quote(p) for p in program)
        command = "/bin/sh -c " + shlex.quote(f"trap '' INT QUIT; {inner}; echo $? > {shlex.quote(self.status_file)}.tmp; "
                                              f"mv {shlex.quote(self.status_file)}.tmp "
                                              f"{shlex.quote(self.status_file)}")
        self.conf = os.path.join(self.tmp, ".tmux.conf")
        with open(self.conf, "w") as f:
            f.write("set -g remain-on-exit on\nset -g status off\nset -g escape-time 0\n")
        self._tmux("new-session", "-d", "-x", str(width), "-y", str(height), "-c", self.tmp, command)

    # -- tmux plumbing ---------------------------------------------------------
    def _tmux(self, *args, check=True):
        proc = subprocess.run(["tmux", "-L", self.socket, "-f", self.conf] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if check and proc.returncode != 0:
            raise HarnessError(f"tmux {' '.join(args)} failed: {proc.stderr.strip()}")
        return proc.stdout

    def shell_pids(self):
        """The kesh processes of this session, found by their KESH_NAMESPACE."""
        marker = f"KESH_NAMESPACE={self.env['KESH_NAMESPACE']}".encode()
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    env = f.read().split(b"\0")
                exe = os.readlink(f"/proc/{entry}/exe")
            except OSError:
                continue
            if os.path.basename(exe) == "kesh" and marker in env:
                pids.append(int(entry))
        return pids

    def close(self):
        self._tmux("kill-server", check=False)
        shutil.rmtree(self.tmp, ignore_errors=True)
        # The session's shells end on the hang-up; what they leave in their object directory
        # (the creation lock's file at least) goes once they are gone.
        deadline = time.monotonic() + 5
        while self.shell_pids() and time.monotonic() < deadline:
            time.sleep(0.02)
        # A shell stuck on its way out (seen once in a sanitizer's exit-time
        # leak check) must not outlive the test that started it.
        for pid in self.shell_pids():
            print(f"tmux harness: ending shell {pid}, still running after its terminal went away",
                  file=sys.stderr)
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        for path in glob.glob("/dev/shm/kesh.*/kesh.*.%s.*" % self.env["KESH_NAMESPACE"]):
            try:
                os.unlink(path)
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- input -------------------------------------------------------------------
    def type_text(self, text):
        """Types text literally (no key names)."""
        self._tmux("send-keys", "-t", "0", "-l", text)

    def type_line(self, text):
        self.type_text(text)
        self.keys("Enter")

    def keys(self, *names):
        """Sends tmux key names: Enter, Escape, C-c, Up, F1, ..."""
        self._tmux("send-keys", "-t", "0", *names)

    def send_and_wait_for_bell(self, send):
        """Runs send() (keys that make the program beep) and waits until the
        bell has gone out. A beep drops the keys typed ahead of it, so what
        comes next is typed only after this."""
        out = self.path(f"bell-{uuid.uuid4().hex}.bin")
        self._tmux("pipe-pane", "-o", "-t", "0", "cat > " + shlex.quote(out))
        try:
            send()
            self.wait_until(lambda: os.path.exists(out) and b"\x07" in open(out, "rb").read(), "the bell")
        finally:
            self._tmux("pipe-pane", "-t", "0")

    # -- screen ------------------------------------------------------------------
    def screen(self):
        """The visible screen as a list of lines; blanks the program wrote at
        the end of a line are kept, cells it never wrote are not."""
        out = self._tmux("capture-pane", "-p", "-N", "-t", "0")
        return out.split("\n")[: self.height]

    def text(self):
        return "\n".join(self.screen())

    def stripped_text(self):
        """The screen with trailing blanks removed from every line."""
        return "\n".join(line.rstrip() for line in self.screen())

    def line_colours(self):
        """(bold, foreground, background) at the start of each line of the
        screen, keyed by the line's text without surrounding blanks, from
        tmux's capture with escape sequences; None is the terminal's default
        colour."""
        screen = self._tmux("capture-pane", "-p", "-e", "-t", "0")
        bold, fg, bg, out = False, None, None, {}
        for line in screen.split("\n"):
            text, start_state, at_start = "", None, True
            for part in re.split(r"(\x1b\[[0-9;]*m)", line):
                if part.startswith("\x1b["):
                    for code in (part[2:-1] or "0").split(";"):
                        n = int(code or 0)
                        if n == 0:
                            bold, fg, bg = False, None, None
                        elif n == 1:
                            bold = True
                        elif n == 22:
                            bold = False
                        elif 30 <= n <= 37:
                            fg = n - 30
                        elif n == 39:
                            fg = None
                        elif 40 <= n <= 47:
                            bg = n - 40
                        elif n == 49:
                            bg = None
                        elif 90 <= n <= 97:
                            bold, fg = True, n - 90
                    continue
                if part and at_start:
                    start_state, at_start = (bold, fg, bg), False
                text += part
            if text.strip():
                out[text.strip()] = start_state
        return out

    def cursor(self):
        out = self._tmux("display-message", "-p", "-t", "0", "#{cursor_y} #{cursor_x}")
        row, col = out.split()
        return int(row), int(col)

    def pane_dead(self):
        out = self._tmux("display-message", "-p", "-t", "0", "#{pane_dead} #{pane_dead_status}")
        dead, _, status = out.strip().partition(" ")
        return dead == "1", (int(status) if status.strip().lstrip("-").isdigit() else None)

    def wait_for(self, expected, timeout=WAIT_SECONDS):
        """Waits until the screen contains expected (a string, or a compiled regex)."""
        deadline = time.monotonic() + timeout
        while True:
            text = self.text()
            stripped = self.stripped_text()
            if isinstance(expected, re.Pattern):
                found = expected.search(text) or expected.search(stripped)
            else:
                found = expected in text or expected in stripped
            if found:
                return stripped
            if time.monotonic() > deadline:
                raise HarnessError(f"screen never showed {expected!r}; it shows:\n{text}")
            time.sleep(0.05)

    def wait_until(self, predicate, what, timeout=WAIT_SECONDS, detail=None):
        deadline = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > deadline:
                extra = detail() if detail else ""
                raise HarnessError(f"timed out waiting for {what} {extra}; screen:\n{self.text()}")
            time.sleep(0.05)

    def exit_status(self):
        """The program's exit status once it has ended, else None."""
        try:
            with open(self.status_file) as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            return None

    def wait_exit(self, timeout=WAIT_SECONDS):
        """Waits for the program in the pane to end; returns its exit status."""
        self.wait_until(lambda: self.exit_status() is not None, "the program to exit", timeout)
        return self.exit_status()

    def path(self, rel):
        return os.path.join(self.tmp, rel)


def main_wrapper(test):
    """Runs test(kesh_path) from a script's __main__; exit 0 on success."""
    if len(sys.argv) < 2:
        print("usage: test_x.py <path-to-kesh>", file=sys.stderr)
        sys.exit(2)
    if shutil.which("tmux") is None:
        print("tmux is not installed", file=sys.stderr)
        sys.exit(1)
    try:
        test(sys.argv[1])
    except HarnessError as err:
        print(f"FAIL: {err}")
        sys.exit(1)
    print("ok")
