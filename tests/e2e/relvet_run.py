"""Helpers for running the relvet binary in tests."""
import os
import shutil
import subprocess
import tempfile
import unittest
import zlib

BIN = os.environ.get("RELVET_BIN", "relvet")


def run(*args, cwd=None, env=None):
    """Runs relvet without colour; returns (exit status, stdout, stderr) as text."""
    full_env = dict(os.environ, NO_COLOR="1", TERM="xterm")
    full_env.update(env or {})
    p = subprocess.run([BIN, *args], cwd=cwd, env=full_env, capture_output=True, timeout=120)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def crc(data: bytes) -> str:
    return "%08X" % zlib.crc32(data)


class TempTree(unittest.TestCase):
    """A test case with a temporary folder and helpers to fill it."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="relvet-e2e-")
        self.addCleanup(shutil.rmtree, self.root, True)

    def path(self, rel):
        return os.path.join(self.root, rel)

    def write(self, rel, data):
        p = self.path(rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        return p

    def release(self, rel, files, listed=None, bad=(), sfv="release.sfv"):
        """Writes files and an SFV listing them (names in bad get a wrong CRC, names in
        listed but not in files are missing)."""
        lines = []
        for name, data in files.items():
            self.write(os.path.join(rel, name), data)
        for name in listed if listed is not None else files:
            value = crc(files[name]) if name in files else "DEADBEEF"
            if name in bad:
                value = "%08X" % (int(value, 16) ^ 1)
            lines.append(f"{name} {value}")
        return self.write(os.path.join(rel, sfv), "\n".join(lines) + "\n")
