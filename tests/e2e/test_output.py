"""End-to-end behaviour shared by `sfv`, `zip` and `validate`: hostile names on the terminal,
folders a recursive search cannot read, YAML streams and reports that cannot be written."""
import json
import os
import re
import shutil
import signal
import subprocess
import unittest

import yaml

import zip_corpus as zc
from relvet_run import BIN, TempTree, crc, run

FAILED = "Error: one or more folders had errors\n"
# The last line of a text run over a tree: checked, passed, failed.
TALLY = {"sfv": "{} SFV files checked: {} passed, {} failed\n",
         "zip": "{} archives checked: {} passed, {} failed\n",
         "validate": "{} folders checked: {} passed, {} failed\n",
         "check": "{} releases checked: {} passed, {} failed\n"}
MOVIE = ["a.rar", "a.r00", "a.sfv", "a.nfo", "Sample/a-sample.mkv"]
MOVIE_NAME = "Lanterns.Over.Kestrel.Bay.2022.1080p.BluRay.x264-GRP"
DEFAULT_PRESET = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "lib", "preset", "presets.yaml")

# A folder and file names that would clear the screen, retitle the window and break lines.
FOLDER = "Rel\x1b]0;owned\x07\nX"
FOLDER_SHOWN = "Rel\\x1b]0;owned\\x07\\x0aX"
ENTRY = "e\x1b[2Jf\x7f\u009bg.bin"  # SFV lines cannot hold a line feed or a tab
ENTRY_SHOWN = "e\\x1b[2Jf\\x7f\\u009bg.bin"
GONE = "gone\x1b.bin"
GONE_SHOWN = "gone\\x1b.bin"
ARCHIVED = "in\x1b[1A\tzip\n.txt"
ARCHIVED_SHOWN = "in\\x1b[1A\\x09zip\\x0a.txt"


def run_bytes(*args, cwd=None, **kwargs):
    """Runs relvet without colour; returns (exit status, stdout, stderr) as raw bytes."""
    env = dict(os.environ, NO_COLOR="1", TERM="xterm", HOME=kwargs.pop("home", "/nonexistent"))
    p = subprocess.run([BIN, *args], cwd=cwd, env=env, capture_output=True, timeout=120, **kwargs)
    return p.returncode, p.stdout, p.stderr


class ControlCharacters(TempTree):
    """Names from disk, SFV files and archives reach the terminal only escaped."""

    def assertClean(self, data):
        """No control character left, apart from the progress bar's own colours."""
        text = data.decode("utf-8", "replace")
        text = "\n".join(line for line in text.split("\n") if "Validating files..." not in line)
        for ch in "\x1b\x07\x7f\u009b\t":
            self.assertNotIn(ch, text)
        return text

    def test_sfv_tree_verbose_quiet_and_error_lines(self):
        self.write(os.path.join(FOLDER, ENTRY), b"data")
        sfv = self.write(os.path.join(FOLDER, "x.sfv"), f"{ENTRY} {crc(b'data')}\n{GONE} 12345678\n")
        folder = self.path(FOLDER)
        shown = self.path(FOLDER_SHOWN)
        code, out, err = run_bytes("sfv", "-v", folder)
        self.assertEqual((code, err.decode()), (1, FAILED))
        lines = self.assertClean(out).split("\n")
        for line in ("└─ " + FOLDER_SHOWN, "  ├─ " + ENTRY_SHOWN, "  └─ " + GONE_SHOWN,
                     f"  SFV file:     {shown}/x.sfv", "  ✓ " + ENTRY_SHOWN,
                     f"  ✗ {GONE_SHOWN} (MISSING)"):
            self.assertIn(line, lines)

        code, out, err = run_bytes("sfv", "-q", folder)
        self.assertEqual((code, out), (1, b""))
        self.assertEqual(self.assertClean(err), f"{shown}/x.sfv: 0 invalid, 1 missing\n" + FAILED)

        # Machine-readable reports carry the names as they are.
        code, out, _ = run_bytes("sfv", "--json", "-q", folder)
        doc = json.loads(out)
        self.assertEqual(doc["sfv_file"]["path"], sfv)
        self.assertEqual([r["filename"] for r in doc["results"]], [ENTRY, GONE])
        self.assertEqual(doc["errors"], ["file not found: " + GONE])

        os.remove(sfv)
        self.write(os.path.join(FOLDER, "bad\x1b.sfv"), "; nothing\n")
        code, out, err = run_bytes("sfv", "-q", folder)
        self.assertEqual(self.assertClean(err), f"Error: failed to parse SFV file {shown}/bad\\x1b.sfv: "
                                                "no valid entries found in SFV file\n" + FAILED)
        for args, want in (
                (["-r", self.path("none\x1b")], "Error: {root}/none\\x1b does not exist: stat {root}/"
                                                "none\\x1b: no such file or directory\n"),
                ([os.path.join(folder, ENTRY)], "Error: {folder}/" + ENTRY_SHOWN + " is not a directory\n"),
                (["-r", self.path(FOLDER + "/empty\x07")], "No SFV files found in {folder}/empty\\x07\n")):
            os.makedirs(self.path(FOLDER + "/empty\x07"), exist_ok=True)
            with self.subTest(args=args):
                code, out, err = run_bytes("sfv", *args)
                self.assertEqual(self.assertClean(err),
                                 want.format(root=self.root, folder=shown) + FAILED)

    def test_zip_verbose_and_quiet(self):
        good = zc.crafted([{"name": ARCHIVED.encode(), "payload": b"x", "crc": zc.zlib.crc32(b"x"),
                            "usize": 1},
                           {"name": b"bad\x1b", "payload": b"y", "crc": 1, "usize": 1}])
        self.write(os.path.join(FOLDER, "a.zip"), good)
        self.write(os.path.join(FOLDER, "b\x1b.zip"), "not an archive")
        shown = self.path(FOLDER_SHOWN)
        code, out, err = run_bytes("zip", "-v", "-w", "1", self.path(FOLDER))
        self.assertEqual((code, err.decode()), (1, FAILED))
        lines = self.assertClean(out).split("\n")
        self.assertIn(f"  ZIP file:     {shown}/a.zip", lines)
        self.assertIn("  ✓ " + ARCHIVED_SHOWN, lines)
        self.assertTrue(any(line.startswith("  ✗ bad\\x1b (") for line in lines), lines)
        self.assertIn(f"  ZIP file:     {shown}/b\\x1b.zip", lines)
        code, out, err = run_bytes("zip", "-q", self.path(FOLDER))
        self.assertEqual(self.assertClean(err),
                         f"{shown}/a.zip: 1 invalid\n{shown}/b\\x1b.zip: 1 invalid\n" + FAILED)
        code, out, _ = run_bytes("zip", "--yaml", "-q", self.path(FOLDER))
        docs = list(yaml.safe_load_all(out))
        self.assertEqual(docs[0]["results"][0]["name"], ARCHIVED)

    def test_validate_report_and_warnings(self):
        movie = os.path.join(FOLDER, MOVIE_NAME)
        for name in MOVIE + ["evil\x1b[2J\n.txt"]:
            self.write(os.path.join(movie, name), "x")
        self.write(os.path.join(FOLDER, "junk\x1b[5m", "f"), "x")
        shown = self.path(FOLDER_SHOWN)
        code, out, err = run_bytes("validate", "-r", self.path(FOLDER), home=self.root)
        self.assertEqual(code, 1)
        lines = self.assertClean(out).split("\n")
        self.assertIn(f"  Folder:       {shown}/{MOVIE_NAME}", lines)
        self.assertIn("  ✗ evil\\x1b[2J\\x0a.txt", lines)
        code, out, err = run_bytes("validate", self.path(FOLDER + "/junk\x1b[5m"), home=self.root)
        self.assertEqual(self.assertClean(err),
                         f"Warning: {shown}/junk\\x1b[5m - unknown or unsupported release category\n"
                         "  (use --overwrite CATEGORY; categories: app, audiobook, book, comic, "
                         "education, episode, game, magazine, movie, music, series)\n" + FAILED)
        code, out, err = run_bytes("validate", "-q", self.path(movie), home=self.root)
        self.assertEqual(self.assertClean(err), f"{shown}/{MOVIE_NAME}: validation failed\n" + FAILED)
        code, out, _ = run_bytes("validate", "--json", self.path(movie), home=self.root)
        self.assertEqual(json.loads(out)["unexpected_files"], ["evil\x1b[2J\n.txt"])


def deep_tree(parent):
    """Nests folders until their paths are longer than any path the system accepts, so even
    root cannot list the deepest one; returns the first folder that cannot be listed."""
    os.makedirs(parent)
    name = "d" * 200
    fd = os.open(parent, os.O_RDONLY)
    path = parent
    try:
        while len(path) < 4200:
            os.mkdir(name, dir_fd=fd)
            inner = os.open(name, os.O_RDONLY, dir_fd=fd)
            os.close(fd)
            fd = inner
            path = os.path.join(path, name)
    finally:
        os.close(fd)
    path = parent
    while len(path) < 4096:  # the system's limit, counting the final NUL
        path = os.path.join(path, name)
    return path


def as_nobody():
    """setpriv prefix that drops to the unprivileged user, or None where that is not possible."""
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        return None
    prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
    try:
        ok = subprocess.run(prefix + [BIN, "version"], capture_output=True, timeout=30).returncode == 0
    except OSError:
        return None
    return prefix if ok else None


class ItemTree(TempTree):
    def setUp(self):
        super().setUp()
        # The root is the home folder too: give it the preset a first run would have made.
        config = self.path(os.path.join(".config", "relvet"))
        os.makedirs(config)
        shutil.copyfile(DEFAULT_PRESET, os.path.join(config, "presets.yaml"))

    def items(self, top):
        """A movie release (with an SFV file) and a folder with an archive below top."""
        rel = os.path.join(top, MOVIE_NAME)
        for name in MOVIE:
            self.write(os.path.join(rel, name), "x")
        self.write(os.path.join(rel, "a.sfv"), f"a.rar {crc(b'x')}\n")
        self.write(os.path.join(top, "Zips", "ok.zip"),
                   zc.made_with_zipfile([("f", b"1", zc.STORED)]))
        return self.path(top)


class Recursion(ItemTree):
    def test_unreadable_folders_are_warned_about_and_fail_the_run(self):
        top = self.items("Top")
        unreadable = deep_tree(os.path.join(top, "Deep"))
        warning = f"Warning: {unreadable} - folder not searched: file name too long\n"
        for command in ("sfv", "zip", "validate"):
            for quiet in ([], ["-q"]):
                with self.subTest(command=command, quiet=quiet):
                    code, out, err = run(command, "-r", *quiet, top, env={"HOME": self.root})
                    self.assertEqual(code, 1)
                    tally = "" if quiet else TALLY[command].format(1, 1, 0)
                    self.assertEqual(err, warning + tally + FAILED)
                    self.assertEqual(out == "", bool(quiet))  # what could be read was checked

    def test_permission_denied(self):
        prefix = as_nobody()
        if prefix is None:
            self.skipTest("needs root and setpriv to run as an unprivileged user")
        top = self.items("Top")
        locked = self.items("Top/Locked")
        for dirpath, _, _ in os.walk(self.root):
            os.chmod(dirpath, 0o755)
        os.chmod(locked, 0o700)
        warning = f"Warning: {locked} - folder not searched: permission denied\n"
        for command in ("sfv", "zip", "validate"):
            with self.subTest(command=command):
                preset = ["-p", DEFAULT_PRESET] if command == "validate" else []
                p = subprocess.run(prefix + [BIN, command, "-r", "-q", *preset, top],
                                   capture_output=True, timeout=120,
                                   env=dict(os.environ, NO_COLOR="1", HOME=self.root))
                self.assertEqual((p.returncode, p.stderr.decode()), (1, warning + FAILED))
        # A folder argument behind a folder the user may not enter exists all the same.
        inner = os.path.join(locked, "Zips")
        for command in ("sfv", "zip", "validate", "check"):
            with self.subTest(command=command, argument=inner):
                p = subprocess.run(prefix + [BIN, command, "-p", DEFAULT_PRESET, inner]
                                   if command in ("validate", "check") else
                                   prefix + [BIN, command, inner],
                                   capture_output=True, timeout=120,
                                   env=dict(os.environ, NO_COLOR="1", HOME=self.root))
                err = p.stderr.decode()
                self.assertEqual(p.returncode, 1, err)
                self.assertTrue(err.startswith(f"Error: {inner} cannot be examined: stat {inner}: "
                                               "permission denied\n"), err)

    def test_folder_argument_that_is_a_link(self):
        self.items("Real")
        self.items("Elsewhere")
        os.symlink(self.path("Real"), self.path("Link"))
        os.symlink(self.path("Elsewhere"), self.path("Real/inner"))  # never followed
        link = self.path("Link")
        for command, pattern, want in (
                ("sfv", r"SFV file: +(\S+)", os.path.join(link, MOVIE_NAME, "a.sfv")),
                ("zip", r"ZIP file: +(\S+)", os.path.join(link, "Zips", "ok.zip")),
                ("validate", r"Folder: +(\S+)", os.path.join(link, MOVIE_NAME))):
            with self.subTest(command=command):
                code, out, err = run(command, "-r", link, env={"HOME": self.root})
                self.assertEqual((code, err), (0, TALLY[command].format(1, 1, 0)))
                self.assertEqual(re.findall(pattern, out), [want])


def json_stream(text):
    """The JSON documents written one after another."""
    decoder, docs, at = json.JSONDecoder(), [], 0
    while at < len(text):
        doc, at = decoder.raw_decode(text, at)
        docs.append(doc)
        while at < len(text) and text[at].isspace():
            at += 1
    return docs


class JsonLines(ItemTree):
    def test_each_document_compact_on_one_line(self):
        for i in range(3):
            self.items(f"Top/{i}")
        # A line feed and an HTML character in a name stay inside their document's line.
        self.write("Top/2/Zips/odd\n<name>.zip", zc.made_with_zipfile([("f", b"1", zc.STORED)]))
        top = self.path("Top")
        for command in ("sfv", "zip", "validate", "check"):
            with self.subTest(command=command):
                code, out, err = run(command, "--json", "-r", top, env={"HOME": self.root})
                want = json_stream(out)
                code_l, out_l, err_l = run(command, "--jsonl", "-r", top, env={"HOME": self.root})
                self.assertEqual((code_l, err_l), (code, err))
                lines = out_l.split("\n")
                self.assertEqual(lines[-1], "")
                self.assertEqual([json.loads(line) for line in lines[:-1]], want)
                self.assertGreaterEqual(len(want), 3)
                self.assertNotIn("<", out_l)


class Tallies(ItemTree):
    def test_text_runs_over_several_items_end_with_their_tally(self):
        for i in range(3):
            self.items(f"Top/{i}")
        self.write(f"Top/1/{MOVIE_NAME}/a.sfv", "a.rar 00000000\n")  # one release fails
        top = self.path("Top")
        # check also takes the three folders of archives, of no category, for releases.
        counts = {"sfv": (3, 2, 1), "zip": (3, 3, 0), "validate": (3, 3, 0), "check": (6, 0, 6)}
        for command, (total, passed, failed) in counts.items():
            tally = TALLY[command].format(total, passed, failed)
            for extra, shown in (([], True), (["--json"], False), (["--yaml"], False),
                                 (["--jsonl"], False), (["-q"], False)):
                with self.subTest(command=command, extra=extra):
                    _, _, err = run(command, "-r", *extra, top, env={"HOME": self.root})
                    self.assertEqual(tally in err, shown, err)
                    if shown:  # the last line before the final error, if any
                        self.assertEqual(err.split("\n")[-3 if failed else -2] + "\n", tally)
        # One folder, no search: a single report needs no tally.
        _, _, err = run("zip", self.path("Top/0/Zips"), env={"HOME": self.root})
        self.assertEqual(err, "")


class ArgumentOrder(ItemTree):
    def test_a_bad_argument_is_reported_in_its_place(self):
        one, two = self.items("One"), self.items("Two")
        missing = self.path("missing")
        error = f"Error: {missing} does not exist"
        for command in ("sfv", "zip", "validate", "check"):
            with self.subTest(command=command):
                # Both streams in one, in the order they were written.
                p = subprocess.run([BIN, command, "-r", "--jsonl", one, missing, two],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   timeout=120, env=dict(os.environ, HOME=self.root))
                out = p.stdout.decode()
                self.assertEqual(p.returncode, 1, out)
                where = out.index(error)
                if command == "check":
                    # Its live count covers the releases of all arguments: every argument is
                    # searched, and its problems said, before the first release.
                    self.assertLess(where, out.index(one + "/"))
                else:
                    self.assertLess(out.index(one + "/"), where)
                    self.assertLess(where, out.index(two + "/"))

class YamlStreams(ItemTree):
    def test_three_reports_read_back_as_three_documents(self):
        for i in range(3):
            self.items(f"Top/{i}")
        top = self.path("Top")
        for command, key in (("sfv", "sfv_file"), ("zip", "zip_file"), ("validate", "folder_path")):
            with self.subTest(command=command):
                code, out, err = run(command, "--yaml", "-q", "-r", top, env={"HOME": self.root})
                self.assertEqual((code, err), (0, ""))
                self.assertTrue(out.startswith("---\n"), out)
                docs = list(yaml.safe_load_all(out))
                self.assertEqual(len(docs), 3)
                self.assertEqual(len({str(d[key]) for d in docs}), 3)
        code, out, err = run("version", "--yaml")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith("---\nbuild_time: "), out)


def closed_stdout():
    os.close(1)


class LostReports(TempTree):
    """A report that does not reach standard output fails the run with the write error."""

    def test_full_or_closed_standard_output(self):
        self.write("Rel/a.rar", "x")
        self.write("Rel/ok.sfv", f"a.rar {crc(b'x')}\n")
        self.write("Rel/ok.zip", zc.made_with_zipfile([("f", b"1", zc.STORED)]))
        movie = self.path(MOVIE_NAME)
        for name in MOVIE:
            self.write(os.path.join(MOVIE_NAME, name), "x")
        rel = self.path("Rel")
        env = dict(os.environ, NO_COLOR="1", HOME=self.root)
        for sink, reason in (("full", "no space left on device"), ("closed", "bad file descriptor")):
            for command, folder in (("sfv", rel), ("zip", rel), ("validate", movie)):
                for fmt in ([], ["--json", "-q"], ["--yaml", "-q"]):
                    with self.subTest(sink=sink, command=command, fmt=fmt):
                        with open("/dev/full", "wb") as full:
                            p = subprocess.run(
                                [BIN, command, *fmt, folder], stdout=full, stderr=subprocess.PIPE,
                                env=env, timeout=120,
                                preexec_fn=closed_stdout if sink == "closed" else None)
                        err = p.stderr.decode()
                        self.assertEqual(p.returncode, 1, err)
                        self.assertTrue(err.endswith("Error: failed to output result: write "
                                                     f"/dev/stdout: {reason}\n"), err)
                        self.assertEqual(err.count("Error:"), 1, err)
        # Nothing to write, nothing lost.
        self.assertEqual(subprocess.run([BIN, "sfv", "-q", rel], stdout=subprocess.DEVNULL,
                                        preexec_fn=closed_stdout, env=env).returncode, 0)

    def test_closed_pipe_stops_the_run_at_the_first_lost_report(self):
        # 50 releases, each with an SFV file and an archive; the reader of the pipe is gone
        # before the first report, as with "| head -1" on a large run.
        for i in range(50):
            rel = f"Lanterns.Over.Kestrel.Bay.Part{i}.2022.1080p.BluRay.x264-GRP"
            for name in MOVIE:
                self.write(os.path.join("tree", rel, name), "x")
            self.write(os.path.join("tree", rel, "a.sfv"), f"a.rar {crc(b'x')}\n")
            self.write(os.path.join("tree", rel, "a.zip"),
                       zc.made_with_zipfile([("f", b"1", zc.STORED)]))
        tree = self.path("tree")
        env = dict(os.environ, NO_COLOR="1", HOME=self.root)
        dispositions = (("ignored", lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)),
                        ("default", lambda: signal.signal(signal.SIGPIPE, signal.SIG_DFL)))
        for command in ("sfv", "zip", "validate", "check"):
            for fmt in ([], ["--json"]):
                for disposition, preexec in dispositions:
                    with self.subTest(command=command, fmt=fmt, disposition=disposition):
                        r, w = os.pipe()
                        os.close(r)
                        try:
                            p = subprocess.run([BIN, command, "-r", *fmt, tree], stdout=w,
                                               stderr=subprocess.PIPE, env=env, timeout=120,
                                               preexec_fn=preexec)
                        finally:
                            os.close(w)
                        err = p.stderr.decode()
                        self.assertEqual(p.returncode, 1, err)
                        self.assertEqual([l for l in err.split("\n") if "rror" in l],
                                         ["Error: failed to output result: write /dev/stdout: "
                                          "broken pipe"], err)
                        self.assertTrue(err.endswith("broken pipe\n"), err)


if __name__ == "__main__":
    unittest.main()
