#!/usr/bin/env python3
"""A list segment truncated by its owner while shells use it: the running
shells live on (no SIGBUS), report the list as lost once and go on with a
private list of their own.
python3 test_truncated_segment.py <kesh> <build-dir>"""
import os
import shutil
import sys
import tempfile

import shared_lists as sl


def main():
    kesh = os.path.abspath(sys.argv[1])
    namespace = sl.fresh_namespace("trunc")
    home = tempfile.mkdtemp(prefix="kesh-trunc-")
    env = sl.environment(namespace, home)
    shells = [sl.RunningShell(kesh, env, home) for _ in range(2)]
    try:
        shells[0].run("alias shared=echo shared value")
        sl.check_in("both see the alias", "echo shared value", shells[1].run("alias shared"))
        os.truncate(sl.object_path(namespace, "\\SHAREMEM\\AKESH-16"), 0)
        for n, shell in enumerate(shells):
            out = shell.run("alias shared")
            sl.check("shell %d lives on" % n, shell.proc.poll(), None)
            sl.check_in("shell %d reports the lost list" % n, "AKESH-16", out)
            sl.check_in("shell %d: the alias went with it" % n, 'Not an alias "shared"', out)
            out = shell.run("alias own%d=echo own %d & own%d & alias shared" % (n, n, n))
            sl.check_in("shell %d keeps a private list" % n, "own %d" % n, out)
            sl.check("shell %d reports the loss once" % n, out.count("AKESH-16"), 0)
        for shell in shells:
            shell.exit()
            sl.check("exit code", shell.proc.returncode, 0)
    finally:
        for shell in shells:
            if shell.proc.poll() is None:
                shell.proc.kill()
                shell.proc.wait()
        sl.remove_namespace(namespace)
        shutil.rmtree(home, ignore_errors=True)
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
