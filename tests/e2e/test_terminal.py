"""End-to-end behaviour of the live display on a terminal (a pseudo-terminal here): when it may
colour, how it advances through a large file, and how Ctrl-C and SIGTERM leave the screen."""
import os
import re
import signal
import struct
import subprocess
import threading
import tty
import unittest
import zlib

from relvet_run import BIN, TempTree

SGR = re.compile(rb"\x1b\[[0-9;]*m")
PERCENT = re.compile(rb" +(\d+)% \[")
END_MARK = b"\0end of test\0"


def zeros_crc(size):
    """The CRC-32 of size zero bytes, as an SFV file lists it."""
    value, block = 0, bytes(1 << 20)
    for _ in range(size >> 20):
        value = zlib.crc32(block, value)
    return "%08X" % zlib.crc32(bytes(size & ((1 << 20) - 1)), value)


class Terminal:
    """relvet started with standard output, standard error or both on a pseudo-terminal (no
    line-end translation, so the bytes are what the program wrote); the other streams are
    pipes."""

    def __init__(self, args, env=None, on=("stdout",)):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        full_env = dict(os.environ, TERM="xterm")
        full_env.pop("NO_COLOR", None)
        full_env.update(env or {})
        streams = {name: self.slave if name in on else subprocess.PIPE
                   for name in ("stdout", "stderr")}
        self.proc = subprocess.Popen([BIN, *args], env=full_env, stdin=subprocess.DEVNULL,
                                     **streams)
        self.data = bytearray()
        self.seen = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        # Output reaches the test's end of the terminal a little later than it is written, so
        # the reading ends at a mark the test writes on the program's end once that has exited.
        while True:
            chunk = os.read(self.master, 65536)
            with self.seen:
                self.data += chunk
                self.seen.notify_all()
                if self.data.endswith(END_MARK):
                    del self.data[-len(END_MARK):]
                    return

    def wait_for(self, pattern, timeout=30):
        """Waits until the terminal has shown pattern (a compiled bytes pattern)."""
        with self.seen:
            return self.seen.wait_for(lambda: pattern.search(self.data), timeout) is not None

    def finish(self, timeout=60):
        """Waits for the end; returns (exit status, terminal bytes, piped stdout, piped stderr)."""
        out, err = self.proc.communicate(timeout=timeout)
        os.write(self.slave, END_MARK)
        self.reader.join(timeout)
        os.close(self.slave)
        os.close(self.master)
        return self.proc.returncode, bytes(self.data), out or b"", err or b""


class Colour(TempTree):
    def test_escape_sequences_only_on_a_terminal_that_allows_them(self):
        self.release("Rel", {"a.rar": b"one", "b.rar": b"two"})
        rel = self.path("Rel")
        # (flags, environment, streams on the terminal, escapes on the terminal)
        cases = [
            ([], {}, ("stdout", "stderr"), True),
            ([], {"NO_COLOR": "1"}, ("stdout", "stderr"), False),
            ([], {"TERM": "dumb"}, ("stdout", "stderr"), False),
            # The JSON report goes to a pipe, the display to a terminal: it may colour there.
            (["--json"], {}, ("stderr",), True),
            # The display on a pipe, whatever standard output is.
            (["--json"], {}, ("stdout",), False),
        ]
        for flags, env, on, coloured in cases:
            with self.subTest(flags=flags, env=env, on=on):
                code, shown, out, err = Terminal(["sfv", *flags, rel], env, on).finish()
                self.assertEqual(code, 0, err)
                # The bar is drawn where the display goes, when that is the terminal.
                display = "stderr" if "--json" in flags else "stdout"
                self.assertEqual(b"Validating files..." in shown, display in on, shown)
                self.assertNotIn(b"Validating files...", out + err)
                self.assertEqual(b"\x1b" in shown, coloured, shown)
                self.assertNotIn(b"\x1b", out + err)  # never on a pipe

    def test_no_escape_sequences_in_pipes(self):
        self.release("Rel", {"a.rar": b"one"})
        for flags in ([], ["--json"], ["--yaml"], ["-v"]):
            with self.subTest(flags=flags):
                p = subprocess.run([BIN, "sfv", *flags, self.path("Rel")], capture_output=True,
                                   env=dict(os.environ, TERM="xterm", NO_COLOR=""), timeout=60)
                self.assertEqual(p.returncode, 0, p.stderr)
                # Logs and pipes get no bar at all, not even its last frame.
                self.assertNotIn(b"Validating files...", p.stdout + p.stderr)
                self.assertNotIn(b"\x1b", p.stdout + p.stderr)


def frames(shown):
    """The bar's frames as drawn in place: the text between carriage returns, colours removed."""
    plain = SGR.sub(b"", shown)
    start = plain.index(b"Validating files...")
    return plain[start:].split(b"\r")


class Bytes(TempTree):
    SIZE = 256 << 20

    def large_release(self):
        """One large sparse file: the bar has to move while it is read, not only at its end."""
        with open(self.write("Rel/a.bin", b""), "wb") as f:
            f.truncate(self.SIZE)
        self.write("Rel/r.sfv", f"a.bin {zeros_crc(self.SIZE)}\n")
        return self.path("Rel")

    def large_archive(self):
        """One large entry, deflated: the bar moves while it is inflated."""
        size = 2 << 30
        deflater = zlib.compressobj(1, zlib.DEFLATED, -15)
        block = bytes(1 << 20)
        data = b"".join(deflater.compress(block) for _ in range(size >> 20)) + deflater.flush()
        name = b"big.bin"
        crc = int(zeros_crc(size), 16)
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0, crc, len(data), size,
                            len(name), 0) + name
        central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0, crc,
                              len(data), size, len(name), 0, 0, 0, 0, 0, 0) + name
        end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central),
                          len(local) + len(data), 0)
        self.write("Zip/big.zip", local + data + central + end)
        return self.path("Zip")

    def test_bar_advances_within_a_large_file(self):
        for command, folder in (("sfv", self.large_release()), ("zip", self.large_archive())):
            with self.subTest(command=command):
                self.check_bar(command, folder)

    def check_bar(self, command, folder):
        code, shown, _, err = Terminal([command, "-w", "1", "-b", "4096", folder],
                                       {"NO_COLOR": "1"}).finish()
        self.assertEqual((code, err), (0, b""))
        drawn = frames(shown)
        percents = [int(m.group(1)) for m in (PERCENT.search(f) for f in drawn) if m]
        self.assertEqual(len(percents), len(drawn), drawn)
        self.assertTrue(any(0 < p < 100 for p in percents[:-1]), percents)
        self.assertEqual(percents, sorted(percents))  # never backwards
        # The 100 % frame once, last; then the line ends and one empty line follows.
        self.assertEqual(percents.count(100), 1, percents)
        self.assertTrue(drawn[-1].split(b"\n")[0].endswith(b"]"), drawn[-1])
        self.assertIn(b"]\n\n\nValidating " + (b"SFV:" if command == "sfv" else b"ZIP:"),
                      drawn[-1])
        # The rate comes with the first frame, so later frames do not move the bar.
        columns = {f.index(b"%") for f in drawn}
        self.assertEqual(len(columns), 1, drawn)
        self.assertTrue(all(re.search(rb"\[ *[0-9.]+ [KMGTPE]?i?B/s\]", f) for f in drawn), drawn)


class Signals(TempTree):
    def test_interrupt_ends_the_line_and_the_run(self):
        os.makedirs(self.path("Rel"))
        with open(self.path("Rel/big.bin"), "wb") as f:
            f.truncate(64 << 30)  # far more than the test waits for
        self.write("Rel/r.sfv", "big.bin 00000000\n")
        first_frame = re.compile(rb"Validating files.*B/s\]")
        for sig, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            for env in ({}, {"NO_COLOR": "1"}):
                with self.subTest(sig=sig, env=env):
                    term = Terminal(["sfv", "-w", "1", "-b", "4096", self.path("Rel")], env)
                    self.assertTrue(term.wait_for(first_frame))
                    term.proc.send_signal(sig)
                    code, shown, _, err = term.finish()
                    self.assertEqual((code, err), (status, b""))
                    # The bar's line ends, with every attribute off, and nothing follows.
                    last = shown[shown.rindex(b"\r"):]
                    self.assertTrue(last.endswith(b"\n"), last)
                    self.assertEqual(last.count(b"\n"), 1, last)
                    self.assertNotIn(b"Validating SFV:", shown)
                    resets = SGR.findall(last)
                    if env:
                        self.assertEqual(resets, [])
                    else:
                        self.assertEqual(resets[-1], b"\x1b[0m", last)


if __name__ == "__main__":
    unittest.main()
