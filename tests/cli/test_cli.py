#!/usr/bin/env python3
"""End-to-end tests of relvet's command line: exact texts, streams and exit status.

Usage: test_cli.py /path/to/relvet
"""
import os
import subprocess
import sys
import tempfile
import unittest
import zlib

RELVET = ""

SFV_FLAGS = """\
Flags:
  -b, --buffer-size int     Buffer size for file reading in bytes (0 = auto, default 64KB)
      --cpuprofile string   Write CPU profile to file
  -h, --help                help for sfv
      --json                Output results in JSON format
      --jsonl               Output results in JSON Lines format (one compact JSON document per line)
  -q, --quiet               Quiet mode - only show errors
  -r, --recursive           Recursively search for SFV files in subdirectories
  -v, --verbose             Show detailed validation results for each file
  -w, --workers int         Number of parallel workers (0 = auto-detect)
      --yaml                Output results in YAML format
"""

SFV_USAGE = "Usage:\n  relvet sfv [folder...] [flags]\n\n" + SFV_FLAGS

SFV_HELP = """\
Validate SFV (Simple File Verification) CRC-32 checksums for files in the specified folder(s).

The command will search for an SFV file (case insensitive) in each specified folder
and validate all files listed in the SFV file against their CRC-32 checksums.

When the recursive option (-r) is used, the command will search for SFV files in all
subdirectories of the specified folder(s).

Examples:
  # Validate a single folder
  relvet sfv /path/to/release

  # Validate multiple folders
  relvet sfv /path/to/release1 /path/to/release2

  # Validate recursively
  relvet sfv -r /path/to/releases

""" + SFV_USAGE


def root_usage(commands, with_flags=True):
    """The root's usage text; the flag section only once the root has run itself."""
    text = "Usage:\n  relvet [command]\n\nAvailable Commands:\n"
    text += "".join("  %-11s %s\n" % c for c in commands)
    if with_flags:
        text += "\nFlags:\n  -h, --help   help for relvet\n"
    return text + '\nUse "relvet [command] --help" for more information about a command.\n'


def framework_error(message, usage):
    """What a framework-detected error writes on standard error."""
    return "Error: %s\n%s\n%s\n" % (message, usage, message)


def unknown_command(message):
    return "Error: %s\nRun 'relvet --help' for usage.\n%s\n" % (message, message)


def run(args, cwd):
    env = dict(os.environ, NO_COLOR="1")
    env.pop("CPUPROFILE", None)
    proc = subprocess.run([RELVET, *args], cwd=cwd, env=env, capture_output=True, timeout=60)
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


def listed_commands():
    """(name, short help) of every subcommand, read from the root help; other commands
    join the tree over time and must not break these tests."""
    _, out, _ = run(["--help"], "/")
    lines = out.split("Available Commands:\n", 1)[1].split("\n\n", 1)[0].splitlines()
    return [(line[2:13].rstrip(), line[14:]) for line in lines]


class Workdir(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dir = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def make_release(self, name="rel", files=1):
        """A folder with files and a matching SFV file."""
        folder = os.path.join(self.dir, name)
        os.mkdir(folder)
        lines = ""
        for i in range(files):
            data = b"relvet test data %d\n" % i * 100
            with open(os.path.join(folder, "%c.bin" % (ord("a") + i)), "wb") as f:
                f.write(data)
            lines += "%c.bin %08X\n" % (ord("a") + i, zlib.crc32(data))
        with open(os.path.join(folder, "rel.sfv"), "w") as f:
            f.write(lines)
        return name

    def check(self, args, out, err, status):
        got = run(args, self.dir)
        self.assertEqual(got, (status, out, err), msg=args)


class HelpAndFrameworkErrors(Workdir):
    def test_help(self):
        commands = listed_commands()
        self.assertIn(("help", "Help about any command"), commands)
        self.assertIn(("sfv", "Validate SFV CRC-32 checksums"), commands)
        self.assertEqual([c[0] for c in commands], sorted(c[0] for c in commands))
        root_help = ("relvet is a high-performance scene release validation tool.\n\n" +
                     root_usage(commands))
        cases = [
            ([], root_help),
            (["--help"], root_help),
            (["-h"], root_help),
            (["help"], root_help),
            (["sfv", "--help"], SFV_HELP),
            (["sfv", "-h"], SFV_HELP),
            (["sfv", "nosuch", "-w", "3", "--help"], SFV_HELP),
            (["help", "sfv"], SFV_HELP),
        ]
        for args, out in cases:
            with self.subTest(args=args):
                self.check(args, out, "", 0)

    def test_unknown_help_topic(self):
        self.check(["help", "nosuch"], "",
                   "Unknown help topic [`nosuch`]\n" + root_usage(listed_commands(), False), 0)

    def test_framework_errors(self):
        cases = [
            (["sfv"], "requires at least 1 arg(s), only received 0"),
            (["sfv", "--foo", "d"], "unknown flag: --foo"),
            (["sfv", "-x", "d"], "unknown shorthand flag: 'x' in -x"),
            (["sfv", "-qx", "d"], "unknown shorthand flag: 'x' in -x"),
            (["sfv", "d", "--workers"], "flag needs an argument: --workers"),
            (["sfv", "d", "-w"], "flag needs an argument: 'w' in -w"),
            (["sfv", "-w", "abc", "d"], 'invalid argument "abc" for "-w, --workers" flag: '
             'strconv.ParseInt: parsing "abc": invalid syntax'),
            (["sfv", "--buffer-size=99999999999999999999", "d"],
             'invalid argument "99999999999999999999" for "-b, --buffer-size" flag: '
             'strconv.ParseInt: parsing "99999999999999999999": value out of range'),
            (["sfv", "--json=x", "d"], 'invalid argument "x" for "--json" flag: '
             'strconv.ParseBool: parsing "x": invalid syntax'),
            # Refused before any folder is looked at: "d" does not exist.
            (["sfv", "--json", "--yaml", "d"], "if any flags in the group [json yaml jsonl] are "
             "set none of the others can be; [json yaml] were all set"),
            (["sfv", "--jsonl", "--json", "d"], "if any flags in the group [json yaml jsonl] are "
             "set none of the others can be; [json jsonl] were all set"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.check(args, "", framework_error(message, SFV_USAGE), 1)

    def test_unknown_command(self):
        cases = [
            (["foo"], 'unknown command "foo" for "relvet"'),
            (["sfx", "d"], 'unknown command "sfx" for "relvet"\n\nDid you mean this?\n\tsfv\n'),
            (["SF"], 'unknown command "SF" for "relvet"\n\nDid you mean this?\n\tsfv\n'),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.check(args, "", unknown_command(message), 1)

    def test_unknown_flag_on_root_shows_root_usage(self):
        message = "unknown flag: --foo"
        self.check(["--foo"], "", framework_error(message, root_usage(listed_commands())), 1)


class LostOutput(Workdir):
    """Help, usage and short reports that do not reach their stream fail the run."""

    def test_full_stream(self):
        lost = "write /dev/stdout: no space left on device\n"
        # (args, the stream that is full, what standard error says when it is not the full one)
        cases = [
            (["--help"], "stdout", "Error: failed to output help: " + lost),
            (["sfv", "--help"], "stdout", "Error: failed to output help: " + lost),
            (["help", "sfv"], "stdout", "Error: failed to output help: " + lost),
            (["version"], "stdout", "Error: failed to output result: " + lost),
            (["completion", "bash"], "stdout", "Error: " + lost),
            (["help", "nosuch"], "stderr", None),
            (["sfv"], "stderr", None),
            (["nosuch"], "stderr", None),
        ]
        env = dict(os.environ, NO_COLOR="1")
        for args, stream, err in cases:
            with self.subTest(args=args, stream=stream):
                with open("/dev/full", "wb") as full:
                    p = subprocess.run([RELVET, *args], cwd=self.dir, env=env, timeout=60,
                                       stdout=full if stream == "stdout" else subprocess.PIPE,
                                       stderr=full if stream == "stderr" else subprocess.PIPE)
                self.assertEqual(p.returncode, 1, p.stderr)
                if err is not None:
                    self.assertEqual(p.stderr.decode(), err)


class SfvArguments(Workdir):
    """How the sfv command hands its flags and folders on; seen through the checker's output."""

    def test_flags_may_follow_folders(self):
        os.mkdir(os.path.join(self.dir, "empty"))
        self.check(["sfv", "empty", "-r"], "",
                   "No SFV files found in empty\nError: one or more folders had errors\n", 1)

    def test_double_dash_ends_flags(self):
        status, out, err = run(["sfv", "--", "-r"], self.dir)
        self.assertEqual(status, 1)
        self.assertTrue(err.startswith("Error: -r does not exist: "), err)
        self.assertTrue(err.endswith("\nError: one or more folders had errors\n"), err)

    def test_repeated_flag_keeps_last_value(self):
        rel = self.make_release(files=4)
        status, out, err = run(["sfv", "-w", "1", rel, "--workers=3"], self.dir)
        self.assertEqual((status, err), (0, ""))
        self.assertIn("Concurrency: Using 3 worker(s)\n", out)

    def test_workers_announced_are_the_workers_that_run(self):
        rel = self.make_release(files=2)
        for asked in ("256", "2"):
            status, out, err = run(["sfv", "-w", asked, rel], self.dir)
            self.assertEqual((status, err), (0, ""))
            self.assertIn("Concurrency: Using 2 worker(s)\n", out)


class CpuProfile(Workdir):
    def test_profile_file_cannot_be_created(self):
        path = os.path.join(self.dir, "missing", "cpu.prof")
        rel = self.make_release()
        self.check(["sfv", "--cpuprofile", path, rel], "",
                   "Error: failed to create CPU profile file: open %s: "
                   "no such file or directory\n" % path, 1)

    def test_profile_is_written(self):
        rel = self.make_release()
        cases = [
            ([rel], 0),
            # A failed check still completes the profile.
            (["nosuch"], 1),
        ]
        for folders, status in cases:
            with self.subTest(folders=folders):
                path = os.path.join(self.dir, "cpu.prof")
                with open(path, "w") as f:
                    f.write("stale")  # replaced, not appended to
                got_status, _, err = run(["sfv", "-q", "--cpuprofile", path, *folders], self.dir)
                self.assertEqual(got_status, status, err)
                self.assertNotIn("PROFILE", err)
                with open(path, "rb") as f:
                    content = f.read()
                self.assertGreater(len(content), 5)
                self.assertFalse(content.startswith(b"stale"))

    def run_with_env(self, args, **extra):
        env = dict(os.environ, NO_COLOR="1", **extra)
        proc = subprocess.run([RELVET, *args], cwd=self.dir, env=env, capture_output=True,
                              timeout=60)
        return proc.returncode, proc.stdout.decode(), proc.stderr.decode()

    def test_profiler_that_cannot_load(self):
        # An unloadable library of that name: the profiler is only opened for --cpuprofile.
        libdir = os.path.join(self.dir, "lib")
        os.mkdir(libdir)
        with open(os.path.join(libdir, "libprofiler.so.0"), "w") as f:
            f.write("not a library")
        rel = self.make_release()
        status, out, err = self.run_with_env(["sfv", "-q", rel], LD_LIBRARY_PATH=libdir)
        self.assertEqual((status, err), (0, ""))
        path = os.path.join(self.dir, "cpu.prof")
        status, out, err = self.run_with_env(["sfv", "-q", "--cpuprofile", path, rel],
                                             LD_LIBRARY_PATH=libdir)
        self.assertEqual((status, out), (1, ""))
        self.assertTrue(err.startswith(
            "Error: failed to start CPU profile: cannot load libprofiler.so.0: "), err)
        self.assertTrue(err.endswith("\n") and err.count("\n") == 1, err)
        self.assertTrue(os.path.exists(path))  # created before the profiler is started

    def test_profiler_environment_is_ignored_without_flag(self):
        path = os.path.join(self.dir, "env.prof")
        rel = self.make_release()
        status, _, err = self.run_with_env(["sfv", "-q", rel], CPUPROFILE=path)
        self.assertEqual((status, err), (0, ""))
        self.assertFalse(os.path.exists(path))


if __name__ == "__main__":
    RELVET = os.path.abspath(sys.argv.pop(1))
    unittest.main()
