"""Removes a benchmark namespace's shared objects from the user's object directory under /dev/shm once its runs
are over (the creation lock's file stays behind every shell by design)."""
import glob
import os


def remove_namespace(namespace):
    for path in glob.glob(f"/dev/shm/kesh.*/kesh.*.{namespace}.*"):
        try:
            os.unlink(path)
        except OSError:
            pass
