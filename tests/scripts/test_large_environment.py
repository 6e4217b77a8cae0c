"""An inherited environment larger than 64 KB, or one that fills the usual
block, still leaves room: SET works, and a pipe's shell does not find it full."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shared_lists as sl  # noqa: E402


def main():
    kesh = os.path.abspath(sys.argv[1])
    ns = sl.fresh_namespace("bigenv")
    home = tempfile.mkdtemp()
    try:
        for size in (70000, 64500):
            env = sl.environment(ns, home)
            env["BIG"] = "x" * size
            r = sl.run([kesh, "/c", "set a=1 & echo %a & echo x | set a"], env, home, True)
            sl.check("environment of %d bytes" % size, (r.stdout, r.stderr),
                     (b"1\r\n1\r\n", b""))
    finally:
        sl.remove_namespace(ns)
        shutil.rmtree(home, ignore_errors=True)
    for f in sl.failures:
        print("FAIL", f)
    return 1 if sl.failures else 0


if __name__ == "__main__":
    sys.exit(main())
