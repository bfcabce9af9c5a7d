"""The heavy libraries must not be loaded when relvet starts; they are opened on first use."""
import os
import subprocess
import unittest

LAZY = ("libcurl", "libarchive", "libcrypto", "libssl", "libprofiler", "libgnutls")


class LazyLibraries(unittest.TestCase):
    def test_not_loaded_at_start(self):
        out = subprocess.run(["ldd", os.environ["RELVET_BIN"]], check=True,
                             capture_output=True, text=True).stdout
        names = [line.split()[0] for line in out.splitlines() if line.strip()]
        self.assertIn("libc.so.6", names, out)
        for name in names:
            for lib in LAZY:
                self.assertFalse(name.startswith(lib + ".") or name.startswith(lib + "-"),
                                 name)


if __name__ == "__main__":
    unittest.main()
