#!/usr/bin/env python3
"""Two shells in two terminals share one global history: a line run in one
is recalled with Up in the other."""
import os
import sys
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Session, HarnessError, main_wrapper  # noqa: E402
from proc_util import run_line  # noqa: E402

PROMPT = "[c:\\]"


def main(kesh):
    namespace = "shared" + uuid.uuid4().hex[:12]
    with Session(kesh, env={"KESH_NAMESPACE": namespace}) as first, \
            Session(kesh, env={"KESH_NAMESPACE": namespace}) as second:
        first.wait_for(PROMPT)
        second.wait_for(PROMPT)
        run_line(first, "echo from the first")
        second.keys("Up")
        second.wait_for(PROMPT + "echo from the first")
        second.keys("Enter")
        second.wait_for("\nfrom the first")
        run_line(second, "echo from the second")
        first.keys("Up")
        first.wait_for(PROMPT + "echo from the second")
        # Both terminals go away before either session cleans up: each finds
        # the shells by their shared namespace.
        first._tmux("kill-server", check=False)
        second._tmux("kill-server", check=False)


if __name__ == "__main__":
    main_wrapper(main)
