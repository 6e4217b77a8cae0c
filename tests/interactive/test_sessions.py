#!/usr/bin/env python3
"""START and WINDOW inside tmux: START /WAIT of a command that exits 3 gives 3
and its window closes; START /B leaves the current window selected; WINDOW
"title" renames the shell's tmux window; START /K leaves a shell in its window
after the command, one that takes typed lines; START /C runs an internal
command in a shell that closes with the window, its result back with /WAIT;
a waited-for window closed before its command ended ends the wait with 129
(the command was hung up).
python3 test_sessions.py <path-to-kesh>"""
import os
import shlex

from tmux_harness import HarnessError, Session, main_wrapper


def window_names(s):
    return s._tmux("list-windows", "-F", "#{window_name}:#{window_active}").split()


def pane_text(s, pane="%0"):
    return s._tmux("capture-pane", "-p", "-t", pane)


def pane_of(s, name):
    """The pane of the window of that name, or None."""
    for line in s._tmux("list-windows", "-F", "#{window_name} #{pane_id}").splitlines():
        window, pane = line.rsplit(" ", 1)
        if window == name:
            return pane
    return None


def main(kesh):
    with Session(kesh, shell=True) as s:
        # The harness starts its program with a clean environment: give the
        # shell back the tmux it runs in.
        socket = os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"), f"tmux-{os.getuid()}", s.socket)
        s.type_line(f"TMUX={shlex.quote(socket)},0,0 TMUX_PANE=%0 exec {shlex.quote(os.path.abspath(kesh))}")
        s.wait_for("[c:\\]")
        # Windows the shell starts close when their command ends (the
        # harness keeps its own pane for the exit status it records).
        s._tmux("set", "-g", "remain-on-exit", "off")
        s.type_line('start "Build" /wait sh -c "exit 3" & echo result %?')
        s.wait_until(lambda: not any(n.startswith("Build:") for n in window_names(s)) and "result 3" in pane_text(s),
                     "result 3 and the Build window closed", detail=lambda: str(window_names(s)))
        s.type_line('window "Renamed"')
        s.wait_until(lambda: any(n.startswith("Renamed:1") for n in window_names(s)), "the window name")
        s.type_line('start "Side" /b sleep 60')
        s.wait_until(lambda: "Side:0" in window_names(s), "a background Side window",
                     detail=lambda: str(window_names(s)))
        if "Renamed:1" not in window_names(s):
            raise HarnessError(f"START /B changed the selected window: {window_names(s)}")

        s.type_line('start "Kept" /k echo kept-here')
        s.wait_until(lambda: pane_of(s, "Kept") is not None and "kept-here" in pane_text(s, pane_of(s, "Kept"))
                     and pane_text(s, pane_of(s, "Kept")).rstrip().endswith("]"),
                     "kept-here and a prompt in the Kept window", detail=lambda: str(window_names(s)))
        kept = pane_of(s, "Kept")
        s._tmux("send-keys", "-t", kept, "-l", "echo typed-%_shell")
        s._tmux("send-keys", "-t", kept, "Enter")
        s.wait_until(lambda: "typed-" in pane_text(s, kept).split("echo typed-")[-1], "the kept shell runs a line",
                     detail=lambda: pane_text(s, kept))
        s._tmux("send-keys", "-t", kept, "-l", "exit")
        s._tmux("send-keys", "-t", kept, "Enter")
        s.wait_until(lambda: pane_of(s, "Kept") is None, "the Kept window closed by EXIT",
                     detail=lambda: str(window_names(s)))

        s.type_line('start "Closed" /c /wait dir nosuch.file & echo closed-result %?')
        s.wait_until(lambda: pane_of(s, "Closed") is None and "closed-result 2" in pane_text(s),
                     "closed-result 2 and the Closed window gone", detail=lambda: pane_text(s))
        s.type_line('start "Doomed" /b /wait sleep 600 & echo doomed-result %?')
        s.wait_until(lambda: pane_of(s, "Doomed") is not None, "the Doomed window")
        s._tmux("kill-window", "-t", pane_of(s, "Doomed"))
        s.wait_for("doomed-result 129")
        after = pane_text(s).split("closed-result %?")[-1]
        if "SYS0" in after or "Unknown" in after:
            raise HarnessError("DIR's error showed in the starting window, not in the Closed one:\n" + pane_text(s))


if __name__ == "__main__":
    main_wrapper(main)
