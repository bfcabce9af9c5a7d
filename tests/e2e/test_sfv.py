"""End-to-end behaviour of `relvet sfv`: reports, errors, exit status, JSON and YAML."""
import json
import os
import re
import subprocess
import unittest

import yaml

from relvet_run import BIN, TempTree, crc, run

BAR = re.compile(r"^Validating files\.\.\.( \[[0-9.]+ [KMGTPE]?i?B/s\])? 100% \[={40}\] \[\S+:\S+\]$")


def strip_bar(text):
    """Replaces the progress bar line (its rate and times vary) by a marker."""
    out = []
    for line in text.split("\n"):
        plain = re.sub(r"\x1b\[[0-9;]*m", "", line)
        out.append("<bar>" if BAR.match(plain) else line)
    return "\n".join(out)


class TextReports(TempTree):
    def test_clean_release_full_output(self):
        sfv = self.release("Rel", {"a.rar": b"one", "a.r00": b"two", "Sample/s.mkv": b"three"})
        code, out, err = run("sfv", "-w", "2", self.path("Rel"))
        self.assertEqual(code, 0, err)
        self.assertEqual(err, "")
        self.assertEqual(strip_bar(out), "\n".join([
            "",
            "Concurrency: Using 2 worker(s)",
            "",
            "Files being validated:",
            "└─ Rel",
            "  ├─ Sample",
            "  │ └─ s.mkv",
            "  ├─ a.r00",
            "  └─ a.rar",
            "",
            "Validating SFV:",
            f"  SFV file:     {sfv}",
            "  Total files:  3",
            "",
            "Summary:",
            "  Valid:          3",
            "",
            "",
        ]))

    def test_failures_verbose(self):
        sfv = self.release("Rel", {"a.rar": b"one", "b.rar": b"two"},
                           listed=["a.rar", "b.rar", "c.rar"], bad=("b.rar",))
        code, out, err = run("sfv", "-v", self.path("Rel"))
        self.assertEqual(code, 1)
        self.assertEqual(err, "Error: one or more folders had errors\n")
        good = crc(b"two")
        wrong = "%08X" % (int(good, 16) ^ 1)
        tail = out[out.index("Validating SFV:"):]
        self.assertEqual(tail, "\n".join([
            "Validating SFV:",
            f"  SFV file:     {sfv}",
            "  Total files:  3",
            "",
            "Validation results:",
            "  ✓ a.rar",
            f"  ✗ b.rar (checksum mismatch: expected {wrong}, got {good})",
            "  ✗ c.rar (MISSING)",
            "",
            "Summary:",
            "  Valid:          1",
            "  Invalid:        1",
            "  Missing:        1",
            "",
            "",
        ]))

    def test_failures_named_under_the_summary_without_verbose(self):
        sfv = self.release("Rel", {"a.rar": b"one", "b.rar": b"two"},
                           listed=["a.rar", "b.rar", "c.rar"], bad=("b.rar",))
        code, out, err = run("sfv", self.path("Rel"))
        self.assertEqual((code, err), (1, "Error: one or more folders had errors\n"))
        good = crc(b"two")
        wrong = "%08X" % (int(good, 16) ^ 1)
        self.assertEqual(out[out.index("Validating SFV:"):], "\n".join([
            "Validating SFV:",
            f"  SFV file:     {sfv}",
            "  Total files:  3",
            "",
            "Summary:",
            "  Valid:          1",
            "  Invalid:        1",
            "  Missing:        1",
            "",
            "Failed files:",
            f"  ✗ b.rar (checksum mismatch: expected {wrong}, got {good})",
            "  ✗ c.rar (MISSING)",
            "",
            "",
        ]))

    def test_quiet(self):
        self.release("Good", {"a": b"1"})
        sfv = self.release("Bad", {"a": b"1", "b": b"2"}, listed=["a", "b", "c"], bad=("a",))
        self.assertEqual(run("sfv", "-q", self.path("Good")), (0, "", ""))
        self.assertEqual(run("sfv", "-q", self.path("Bad")),
                         (1, "", f"{sfv}: 1 invalid, 1 missing\nError: one or more folders had errors\n"))

    def test_recursive_skips_tree_and_checks_every_sfv(self):
        self.release("Top/One", {"a": b"1"})
        self.release("Top/Two", {"b": b"2"}, sfv="x.sfv")
        code, out, err = run("sfv", "-r", "-w", "1", self.path("Top"))
        self.assertEqual(code, 0, err)
        self.assertNotIn("Files being validated:", out)
        self.assertEqual(re.findall(r"SFV file: +(\S+)", out),
                         [self.path("Top/One/release.sfv"), self.path("Top/Two/x.sfv")])

    def test_lines_that_are_not_entries(self):
        # Nine hex digits, no checksum, Ctrl-Z before the end: each fails in its place.
        self.write("Rel/a.rar", b"x")
        self.write("Rel/b.rar", b"x")
        sfv = self.write("Rel/x.sfv", b"a.rar 8CDC1683\r\nb.rar 8CDC16830\r\n; c\r\nb.rar\r\n"
                                      b"b.rar 8CDC1683\x1a\r\n")
        code, out, err = run("sfv", "-v", self.path("Rel"))
        self.assertEqual((code, err), (1, "Error: one or more folders had errors\n"))
        self.assertIn("\n".join([
            "  ✓ a.rar",
            "  ✗ b.rar 8CDC16830 (line 2: not an SFV entry)",
            "  ✗ b.rar (line 4: not an SFV entry)",
            "  ✗ b.rar 8CDC1683\\x1a (line 5: not an SFV entry)",
            "",
            "Summary:",
            "  Valid:          1",
            "  Invalid:        3",
        ]), out)
        self.assertEqual(run("sfv", "-q", self.path("Rel")),
                         (1, "", f"{sfv}: 3 invalid, 0 missing\nError: one or more folders had errors\n"))
        for fmt, load in (("--json", json.loads), ("--yaml", yaml.safe_load)):
            code, out, _ = run("sfv", "-q", fmt, self.path("Rel"))
            doc = load(out)
            self.assertEqual((code, doc["valid_files"], doc["invalid_files"]), (1, 1, 3))
            self.assertEqual(doc["results"][1], {"filename": "b.rar 8CDC16830", "path": sfv,
                                                 "valid": False, "error": "line 2: not an SFV entry"})
            self.assertEqual(doc["errors"], [f"line {n}: not an SFV entry" for n in (2, 4, 5)])

    def test_colour_only_on_terminals(self):
        self.release("Rel", {"a": b"1"})
        _, out, _ = run("sfv", self.path("Rel"), env={"NO_COLOR": ""})
        self.assertNotIn("\x1b[35m", out)  # standard output is a pipe here


class FolderErrors(TempTree):
    def test_messages(self):
        self.write("file.txt", "x")
        self.write("a.zip", "x")
        self.write("Empty/readme.txt", "x")
        empty = self.path("Empty")
        cases = [
            (["nope"], "Error: nope does not exist: stat {cwd}/nope: no such file or directory\n"),
            (["file.txt"], "Error: file.txt is not a directory\n"),
            (["a.zip"], "Error: a.zip is not a directory\n"),
            (["gone.sfv"],
             "Error: gone.sfv does not exist: stat {cwd}/gone.sfv: no such file or directory\n"),
            (["Empty"], f"Error: no SFV files found in directory: {empty}\n"),
            (["-q", "Empty"], f"Error: no SFV files found in directory: {empty}\n"),
            (["-r", "Empty"], "No SFV files found in Empty\n"),
            (["-r", "-q", "Empty"], "No SFV files found in Empty\n"),
        ]
        for args, want in cases:
            with self.subTest(args=args):
                code, out, err = run("sfv", *args, cwd=self.root)
                self.assertEqual(code, 1)
                self.assertEqual(err, want.format(cwd=self.root) + "Error: one or more folders had errors\n")

    def test_one_bad_folder_does_not_stop_the_next(self):
        sfv = self.release("Good", {"a": b"1"})
        code, out, err = run("sfv", "-q", "missing", "Good", cwd=self.root)
        self.assertEqual(code, 1)
        self.assertTrue(err.startswith("Error: missing does not exist: "))
        code, out, err = run("sfv", "missing", "Good", cwd=self.root)
        self.assertIn(sfv, out)

    def test_unparsable_sfv_does_not_stop_the_others(self):
        self.write("Rel/a.sfv", b"\x00\x01\xfe\xff binary garbage!!\x00\n; comment\n")
        self.write("Rel/b.sfv", "x " + "y" * 70000 + " 12345678\n")
        good = self.release("Rel", {"f": b"data"}, sfv="c.sfv")
        code, out, err = run("sfv", self.path("Rel"))
        self.assertEqual(code, 1)
        self.assertEqual(err, "".join([
            f"Error: failed to parse SFV file {self.path('Rel/a.sfv')}: no valid entries found in SFV file\n",
            f"Error: failed to parse SFV file {self.path('Rel/b.sfv')}: error reading SFV file: "
            "line too long (more than 65535 bytes)\n",
            "Error: one or more folders had errors\n",
        ]))
        self.assertIn(good, out)


class FileArguments(TempTree):
    """An SFV file named on the command line is checked as if found in its folder."""

    def test_report_equals_the_folder_report(self):
        self.release("Rel", {"a.rar": b"one", "Sample/s.mkv": b"two", "b.rar": b"three"},
                     listed=["a.rar", "Sample/s.mkv", "b.rar", "c.rar"], bad=("b.rar",))
        self.write("Broken/x.sfv", "; nothing but a comment\n")
        for folder, sfv in (("Rel", "Rel/release.sfv"), ("Broken", "Broken/x.sfv")):
            for args in ([], ["-v"], ["-q"], ["--json"], ["--yaml"], ["-r"]):
                with self.subTest(folder=folder, args=args):
                    want = run("sfv", *args, "-w", "2", self.path(folder))
                    self.assertEqual(want[0], 1)
                    for given in (self.path(sfv), sfv):  # absolute, and relative to cwd
                        code, out, err = run("sfv", *args, "-w", "2", given, cwd=self.root)
                        self.assertEqual((code, strip_bar(out), strip_bar(err)),
                                         (want[0], strip_bar(want[1]), strip_bar(want[2])))

    def test_mixed_with_folders_in_argument_order(self):
        one = self.release("Rel", {"a": b"1"}, sfv="1.sfv")
        two = self.release("Rel", {"b": b"2"}, sfv="2.SFV")
        other = self.release("Other", {"c": b"3"})
        self.release("Rel/Sub", {"d": b"4"})  # -r searches folder arguments only
        code, out, err = run("sfv", "-r", "Rel/2.SFV", "Other", "Rel/1.sfv", cwd=self.root)
        # A run of several items ends with their tally.
        self.assertEqual((code, err), (0, "3 SFV files checked: 3 passed, 0 failed\n"))
        self.assertEqual(re.findall(r"SFV file: +(\S+)", out), [two, other, one])
        # One failing file among clean ones fails the run, as a failing folder does.
        self.write("Rel/b", b"changed")
        code, out, err = run("sfv", "-q", "Rel/1.sfv", "Rel/2.SFV", "Other", cwd=self.root)
        self.assertEqual((code, out), (1, ""))
        self.assertEqual(err, f"{two}: 1 invalid, 0 missing\nError: one or more folders had errors\n")


class WindowsLists(TempTree):
    """SFV files written on Windows name sub-folders with backslashes."""

    def test_backslash_names_found_in_sub_folders(self):
        self.write("secret.txt", b"top secret")
        self.write("Rel/CD1/movie.r00", b"cd1")
        self.write("Rel/odd\\name.rar", b"literal")  # a name that really holds a backslash
        self.write("Rel/odd/name.rar", b"slashed")
        lines = [f"CD1\\movie.r00 {crc(b'cd1')}", f"odd\\name.rar {crc(b'literal')}",
                 "CD2\\movie.r00 12345678", f"..\\secret.txt {crc(b'top secret')}"]
        self.write("Rel/x.sfv", "\r\n".join(lines) + "\r\n")
        code, out, err = run("sfv", "--json", "-q", self.path("Rel"))
        self.assertEqual((code, err), (1, "Error: one or more folders had errors\n"))
        doc = json.loads(out)
        self.assertEqual([(r["filename"], r["valid"], r.get("error")) for r in doc["results"]], [
            ("CD1\\movie.r00", True, None),
            ("odd\\name.rar", True, None),
            ("CD2\\movie.r00", False, "file not found: CD2\\movie.r00"),
            ("..\\secret.txt", False, "path leaves the release folder"),
        ])
        self.assertEqual((doc["valid_files"], doc["invalid_files"], doc["missing_files"]),
                         (2, 1, 1))
        code, out, err = run("sfv", "-v", self.path("Rel"))
        self.assertIn("  ✓ CD1\\movie.r00\n  ✓ odd\\name.rar\n  ✗ CD2\\movie.r00 (MISSING)\n", out)
        self.assertNotIn(crc(b"top secret"), out)


def run_within(seconds, *args):
    """Like run, but a check still running after seconds fails the test instead of waiting."""
    env = dict(os.environ, NO_COLOR="1", TERM="xterm")
    try:
        p = subprocess.run([BIN, *args], env=env, capture_output=True, timeout=seconds)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"relvet {' '.join(args)} still running after {seconds} s")
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


class OldMacLists(TempTree):
    def test_lone_carriage_returns_end_lines(self):
        self.write("Rel/a.rar", b"one")
        self.write("Rel/b.rar", b"two")
        lines = [f"a.rar {crc(b'one')}", "; made on an old Mac", f"b.rar {crc(b'two')}"]
        self.write("Rel/mac.sfv", "\r".join(lines) + "\r")
        code, out, err = run("sfv", "-v", self.path("Rel"))
        self.assertEqual((code, err), (0, ""))
        self.assertIn("  ✓ a.rar\n  ✓ b.rar\n", out)
        self.assertIn("  Total files:  2\n", out)


class UntrustedLists(TempTree):
    """An SFV file from a stranger can name anything; only regular files inside the folder
    are ever read."""

    def test_special_files_never_read(self):
        rel = self.path("Rel")
        self.write("Rel/a.rar", b"data")
        os.mkfifo(self.path("Rel/fifo.rar"))
        os.symlink("/dev/zero", self.path("Rel/zero.rar"))
        listed = ["fifo.rar", "zero.rar"]
        # Files of /proc report no size but yield data, pagemap hundreds of GiB of it.
        for name in ("status", "pagemap"):
            if os.path.exists(f"/proc/self/{name}"):
                os.symlink(f"/proc/self/{name}", self.path(f"Rel/{name}.rar"))
                listed.append(f"{name}.rar")
        self.write("Rel/empty.rar", b"")
        self.write("Rel/x.sfv", f"a.rar {crc(b'data')}\nempty.rar 00000000\n" +
                   "".join(f"{name} 00000000\n" for name in listed))
        code, out, err = run_within(20, "sfv", "--json", "-q", rel)
        self.assertEqual(code, 1, err)
        doc = json.loads(out)
        self.assertEqual([r.get("error") for r in doc["results"]],
                         [None, None] + ["not a regular file"] * len(listed))
        self.assertEqual((doc["valid_files"], doc["invalid_files"]), (2, len(listed)))

    def test_special_sfv_files_fail_without_blocking(self):
        cases = [
            ("fifo", lambda p: os.mkfifo(p)),
            ("urandom", lambda p: os.symlink("/dev/urandom", p)),
            ("zero", lambda p: os.symlink("/dev/zero", p)),
        ]
        for name, make in cases:
            with self.subTest(name):
                rel = self.path(name)
                os.makedirs(rel)
                make(os.path.join(rel, "x.sfv"))
                code, out, err = run_within(20, "sfv", rel)
                self.assertEqual(code, 1)
                self.assertEqual(err, f"Error: failed to parse SFV file {rel}/x.sfv: "
                                      "failed to open SFV file: not a regular file\n"
                                      "Error: one or more folders had errors\n")

    def test_names_leaving_the_folder(self):
        secret = self.write("secret.txt", b"top secret")
        self.write("Rel/in/b.rar", b"inside")
        self.write("Rel/b.rar", b"b")
        lines = [f"../secret.txt {crc(b'top secret')}", f"{secret} {crc(b'top secret')}",
                 f"in/../../secret.txt {crc(b'top secret')}", "/etc/passwd 00000000",
                 f"in/b.rar {crc(b'inside')}", f"in/../b.rar {crc(b'b')}"]
        self.write("Rel/x.sfv", "\n".join(lines) + "\n")
        for fmt in ("--json", "-v"):
            with self.subTest(fmt):
                code, out, err = run("sfv", fmt, self.path("Rel"))
                self.assertEqual(code, 1, err)
                # No checksum of a file outside the folder is ever worked out, so none is shown.
                if fmt == "--json":
                    doc = json.loads(out[out.index("{"):])
                    self.assertEqual([r.get("error") for r in doc["results"]],
                                     ["path leaves the release folder"] * 4 + [None, None])
                    self.assertEqual([r.get("computed") for r in doc["results"]],
                                     [None] * 4 + [crc(b"inside"), crc(b"b")])
                else:
                    self.assertNotIn(crc(b"top secret"), out)
                    self.assertIn("✗ ../secret.txt (path leaves the release folder)\n", out)

    def test_nul_names_and_byte_order_mark(self):
        self.write("Rel/a.rar", b"one")
        self.write("Rel/b.rar", b"two")
        self.write("Rel/x.sfv", b"\xef\xbb\xbfa.rar " + crc(b"one").encode() + b"\n"
                   b"b.rar\x00-other.mkv " + crc(b"two").encode() + b"\n")
        code, out, err = run("sfv", "--json", "-q", self.path("Rel"))
        self.assertEqual(code, 1, err)
        doc = json.loads(out)
        self.assertEqual([(r["filename"], r["valid"], r.get("error")) for r in doc["results"]],
                         [("a.rar", True, None), ("b.rar\x00-other.mkv", False, "invalid file name")])

    def test_reports_list_errors_in_entry_order(self):
        # The first failure is slow to read; the others finish long before it.
        self.write("Rel/big.bin", b"\0" * (48 << 20))
        files = {f"f{i:02d}": bytes([i]) for i in range(40)}
        for name, data in files.items():
            self.write(f"Rel/{name}", data)
        self.write("Rel/x.sfv", "big.bin 00000000\n" +
                   "".join(f"{name} 00000000\n" for name in files))
        want = None
        for fmt in ["--json", "--yaml"] * 3:
            code, out, _ = run("sfv", "-q", "-w", "8", fmt, self.path("Rel"))
            self.assertEqual(code, 1)
            doc = json.loads(out) if fmt == "--json" else yaml.safe_load(out)
            errors = [r["error"] for r in doc["results"]]
            self.assertEqual(doc["errors"], errors)
            self.assertTrue(errors[0].startswith("checksum mismatch: expected 00000000"))


def json_documents(text):
    decoder = json.JSONDecoder()
    docs, i = [], 0
    while i < len(text):
        doc, end = decoder.raw_decode(text, i)
        docs.append(doc)
        i = end
        assert text[i] == "\n"
        i += 1
    return docs


class MachineReports(TempTree):
    def test_json_two_documents_and_fields(self):
        self.release("Rel", {"a&b.rar": b"one"}, sfv="1.sfv")
        self.write("Rel/zero.bin", b"")
        self.write("Rel/2.sfv", "zero.bin 00000000\ngone.bin 12345678\n")
        code, out, err = run("sfv", "--json", self.path("Rel"))
        self.assertEqual(code, 1)
        self.assertIn("a\\u0026b.rar", out)
        self.assertNotIn("Validating files...", out + err)  # no bar off a terminal
        first, second = json_documents(out)
        rel = self.path("Rel")
        self.assertEqual(first, {
            "sfv_file": {"path": f"{rel}/1.sfv", "dir": rel, "entries": [
                {"Filename": "a&b.rar", "Checksum": crc(b"one"), "Path": f"{rel}/a&b.rar"}]},
            "total_files": 1, "valid_files": 1, "invalid_files": 0, "missing_files": 0,
            "results": [{"filename": "a&b.rar", "path": f"{rel}/a&b.rar", "valid": True,
                         "computed": crc(b"one")}],
        })
        self.assertEqual(list(first), ["sfv_file", "total_files", "valid_files", "invalid_files",
                                       "missing_files", "results"])
        self.assertEqual(second["results"][1], {"filename": "gone.bin", "path": f"{rel}/gone.bin",
                                                "valid": False, "error": "file not found: gone.bin"})
        self.assertEqual(second["errors"], ["file not found: gone.bin"])
        self.assertEqual(second["sfv_file"]["entries"][1]["Checksum"], "12345678")

    def test_yaml_reads_back(self):
        self.write("Rel/zero.bin", b"")
        self.write("Rel/x.sfv", "zero.bin 00000000\nyes 12345678\n")
        code, out, err = run("sfv", "--yaml", "-q", self.path("Rel"))
        self.assertEqual(code, 1)
        self.assertEqual(err, "Error: one or more folders had errors\n")
        doc = yaml.safe_load(out)
        rel = self.path("Rel")
        self.assertEqual(doc["sfv_file"]["entries"], [
            {"filename": "zero.bin", "checksum": "00000000", "path": f"{rel}/zero.bin"},
            {"filename": "yes", "checksum": "12345678", "path": f"{rel}/yes"}])
        self.assertEqual(doc["results"][0], {"filename": "zero.bin", "path": f"{rel}/zero.bin",
                                             "valid": True, "computed": "00000000"})
        self.assertEqual(doc["missing_files"], 1)
        self.assertTrue(out.startswith("---\nsfv_file:\n    path: "))

    def test_invalid_utf8_names(self):
        self.write("Rel/x.sfv", b"caf\xe9.bin 12345678\n")
        code, out, _ = run("sfv", "--json", "-q", self.path("Rel"))
        self.assertEqual(code, 1)
        doc = json.loads(out)
        self.assertEqual(doc["sfv_file"]["entries"][0]["Filename"], "caf\ufffd.bin")


if __name__ == "__main__":
    unittest.main()
