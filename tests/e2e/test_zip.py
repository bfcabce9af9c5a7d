"""End-to-end behaviour of `relvet zip`: reports, errors, exit status, JSON and YAML, and
verdicts compared with `unzip -t` on archives made here."""
import json
import os
import re
import shutil
import subprocess
import time
import unittest

import yaml

import zip_corpus as zc
from relvet_run import BIN, TempTree, run
from test_sfv import json_documents, strip_bar

READ_FAILED = "failed to read entry (CRC-32 mismatch or corrupted): "
ENCRYPTED = "failed to open entry: zip: encrypted entry (not supported)"
OVERLAP = "failed to open entry: zip: overlapping entries"
FAILED = "Error: one or more folders had errors\n"


def mixed_archive():
    """A good entry, a folder, a wrong CRC and an unsupported method."""
    return zc.crafted([
        {"name": "ok.txt", "payload": b"fine", "crc": zc.zlib.crc32(b"fine"), "usize": 4},
        {"name": "dir/", "payload": b"", "crc": 0, "usize": 0},
        {"name": "bad.bin", "payload": b"data", "crc": 1, "usize": 4},
        {"name": "m.bin", "payload": b"x", "method": 12, "crc": zc.zlib.crc32(b"x"), "usize": 1},
    ])


def archives_in(out):
    """The archive paths of the text reports, in order."""
    return re.findall(r"(?m)^  ZIP file: +(\S+)$", out)


def report(path, total, valid, invalid=0, error=None, results=None):
    """The text block of one archive, as lines."""
    lines = ["", "Validating ZIP:", f"  ZIP file:     {path}", f"  Files in archive: {total}"]
    if error:
        lines.append(f"  Error:        {error}")
    lines.append("")
    if results is not None:
        lines += ["Validation results:", *results, ""]
    lines += ["Summary:", f"  Valid:          {valid}"]
    if invalid:
        lines.append(f"  Invalid:        {invalid}")
    return lines + [""]


class TextReports(TempTree):
    def test_clean_archive_full_output(self):
        p = self.write("Rel/good.zip", zc.corpus()["good.zip"])
        code, out, err = run("zip", self.path("Rel"))
        self.assertEqual((code, err), (0, ""))
        # Progress bar, its closing empty line, then the report; the folder entry is not counted.
        self.assertEqual(strip_bar(out), "\n".join([*report(p, 2, 2), ""]))

    def test_verbose_lists_every_file_entry_with_its_reason(self):
        p = self.write("Rel/mixed.zip", mixed_archive())
        code, out, err = run("zip", "-v", self.path("Rel"))
        self.assertEqual((code, err), (1, FAILED))
        self.assertEqual(strip_bar(out), "\n".join([*report(p, 3, 1, 2, results=[
            "  ✓ ok.txt",
            f"  ✗ bad.bin ({READ_FAILED}zip: checksum error)",
            "  ✗ m.bin (failed to open entry: zip: unsupported compression algorithm)",
        ]), ""]))

    def test_failing_entries_named_under_the_summary_without_verbose(self):
        p = self.write("Rel/mixed.zip", mixed_archive())
        code, out, err = run("zip", self.path("Rel"))
        self.assertEqual((code, err), (1, FAILED))
        self.assertEqual(strip_bar(out), "\n".join([*report(p, 3, 1, 2), "Failed entries:",
            f"  ✗ bad.bin ({READ_FAILED}zip: checksum error)",
            "  ✗ m.bin (failed to open entry: zip: unsupported compression algorithm)", "", ""]))

    def test_unlisted_archives_report_one_failure_each(self):
        corpus = zc.corpus()
        paths = [self.write(f"Rel/{n}", corpus[n]) for n in ("empty.zip", "folders-only.zip",
                                                               "text.zip")]
        code, out, err = run("zip", self.path("Rel"))
        self.assertEqual((code, err), (1, FAILED))
        want = []
        for path, error in zip(paths, ["no entries found in ZIP file"] * 2 +
                               ["failed to open ZIP file: zip: not a valid zip file"]):
            want += report(path, 0, 0, 1, error=error)
        self.assertEqual(out, "\n".join(want) + "\n")  # no progress bar: nothing was tested

    def test_quiet(self):
        self.write("Good/good.zip", zc.corpus()["good.zip"])
        bad = self.write("Bad/a.zip", mixed_archive())
        text = self.write("Bad/b.zip", "not an archive")
        self.assertEqual(run("zip", "-q", self.path("Good")), (0, "", ""))
        self.assertEqual(run("zip", self.path("Bad"), "-q"),
                         (1, "", f"{bad}: 2 invalid\n{text}: 1 invalid\n{FAILED}"))

    def test_good_and_truncated_archive_give_two_reports(self):
        corpus = zc.corpus()
        good = self.write("Rel/a.zip", corpus["good.zip"])
        cut = self.write("Rel/b.zip", corpus["truncated.zip"])
        code, out, err = run("zip", self.path("Rel"))
        self.assertEqual((code, err), (1, FAILED))
        self.assertEqual(archives_in(out), [good, cut])
        self.assertIn("\n".join(report(cut, 0, 0, 1,
                                       error="failed to open ZIP file: zip: not a valid zip file")),
                      out)

    def test_which_files_are_archives(self):
        good = zc.corpus()["good.zip"]
        self.write("Top/data.ZIP", good)
        self.write("Top/x.ZİP", good)  # Unicode lower-casing makes the dotted İ an i
        for name in ("data.z01", "data.zipx", "zip", "notes.txt"):
            self.write(f"Top/{name}", "not an archive")
        self.write("Top/.hidden/h.zip", good)
        self.write("Top/sub/deeper/d.Zip", good)
        self.write("Top/sub/c.zip", good)
        os.symlink(self.path("Top/sub"), self.path("Top/link"))
        for args, names, tally in [([], ["data.ZIP", "x.ZİP"], ""),
                                   (["-r"], [".hidden/h.zip", "data.ZIP", "sub/c.zip",
                                             "sub/deeper/d.Zip", "x.ZİP"],
                                    "5 archives checked: 5 passed, 0 failed\n")]:
            with self.subTest(args=args):
                code, out, err = run("zip", *args, self.path("Top"))
                self.assertEqual((code, err), (0, tally))
                self.assertEqual(archives_in(out),
                                 [self.path(f"Top/{n}") for n in names])

    def test_buffer_size_and_worker_count_change_nothing(self):
        self.write("Rel/mixed.zip", mixed_archive())
        self.write("Rel/good.zip", zc.corpus()["good.zip"])
        base = run("zip", "-v", self.path("Rel"))
        for extra in (["-b", "1"], ["--buffer-size", "-5"], ["-b", "5000000"], ["-w", "1"],
                      ["-w", "32"]):
            with self.subTest(extra=extra):
                code, out, err = run("zip", "-v", *extra, self.path("Rel"))
                self.assertEqual((code, strip_bar(out), err),
                                 (base[0], strip_bar(base[1]), base[2]))


class FolderErrors(TempTree):
    def test_messages(self):
        self.write("file.txt", "x")
        self.write("a.sfv", "x")
        self.write("Empty/readme.txt", "x")
        self.write("Empty/sub/a.zip", "x")  # only a recursive search would find it
        self.write("Bare/readme.txt", "x")
        empty = self.path("Empty")
        cases = [
            (["nope"], "Error: nope does not exist: stat {cwd}/nope: no such file or directory\n"),
            (["file.txt"], "Error: file.txt is not a directory\n"),
            (["a.sfv"], "Error: a.sfv is not a directory\n"),
            (["gone.zip"],
             "Error: gone.zip does not exist: stat {cwd}/gone.zip: no such file or directory\n"),
            (["Empty"], f"Error: no ZIP files found in directory: {empty}\n"),
            (["-q", "Empty"], f"Error: no ZIP files found in directory: {empty}\n"),
            (["-r", "Bare"], "No ZIP files found in Bare\n"),
            (["-r", "-q", "Bare"], "No ZIP files found in Bare\n"),
            (["--json", "Bare", "-r"], "No ZIP files found in Bare\n"),
        ]
        for args, want in cases:
            with self.subTest(args=args):
                code, out, err = run("zip", *args, cwd=self.root)
                self.assertEqual((code, out), (1, ""))
                self.assertEqual(err, want.format(cwd=self.root) + FAILED)

    def test_one_bad_folder_does_not_stop_the_next(self):
        good = self.write("Good/a.zip", zc.corpus()["good.zip"])
        code, out, err = run("zip", "missing", "Good", cwd=self.root)
        self.assertEqual(code, 1)
        self.assertEqual(err, "Error: missing does not exist: stat "
                         f"{self.root}/missing: no such file or directory\n"
                         f"1 archives checked: 1 passed, 0 failed\n{FAILED}")
        self.assertIn(f"ZIP file:     {good}", out)


class FileArguments(TempTree):
    """An archive named on the command line is tested as if found in its folder."""

    def test_report_equals_the_folder_report(self):
        self.write("Rel/mixed.zip", mixed_archive())
        self.write("Text/t.zip", "not an archive")
        for folder, archive in (("Rel", "Rel/mixed.zip"), ("Text", "Text/t.zip")):
            for args in ([], ["-v"], ["-q"], ["--json"], ["--yaml"], ["-r"]):
                with self.subTest(folder=folder, args=args):
                    want = run("zip", *args, self.path(folder))
                    self.assertEqual(want[0], 1)
                    for given in (self.path(archive), archive):  # absolute, and relative to cwd
                        code, out, err = run("zip", *args, given, cwd=self.root)
                        self.assertEqual((code, strip_bar(out), strip_bar(err)),
                                         (want[0], strip_bar(want[1]), strip_bar(want[2])))

    def test_mixed_with_folders_in_argument_order(self):
        good = zc.corpus()["good.zip"]
        a = self.write("Rel/a.zip", good)
        b = self.write("Rel/B.ZIP", good)
        other = self.write("Other/c.zip", good)
        self.write("Rel/Sub/d.zip", good)  # -r searches folder arguments only
        code, out, err = run("zip", "-r", "Rel/B.ZIP", "Other", "Rel/a.zip", cwd=self.root)
        # A run of several items ends with their tally.
        self.assertEqual((code, err), (0, "3 archives checked: 3 passed, 0 failed\n"))
        self.assertEqual(archives_in(out), [b, other, a])
        # One failing archive among clean ones fails the run, as a failing folder does.
        cut = self.write("Rel/cut.zip", zc.corpus()["truncated.zip"])
        code, out, err = run("zip", "-q", "Rel/a.zip", "Rel/cut.zip", "Other", cwd=self.root)
        self.assertEqual((code, out), (1, ""))
        self.assertEqual(err, f"{cut}: 1 invalid\n{FAILED}")


class ManyArchives(TempTree):
    """Archives are tested several at a time; reports and notices keep their order."""

    def test_order_holds_when_later_archives_finish_first(self):
        big = zc.made_with_zipfile([("big.bin", os.urandom(1 << 20) * 24, zc.DEFLATED)])
        small = zc.corpus()["good.zip"]
        paths = [self.write("A/00-big.zip", big)]
        paths += [self.write(f"A/{i:02d}.zip", small) for i in range(1, 12)]
        paths.append(self.write("A/12-cut.zip", zc.corpus()["truncated.zip"]))
        later = self.write("C/z.zip", small)
        code, out, err = run("zip", "A", "missing", "C", cwd=self.root)
        self.assertEqual(code, 1)
        self.assertEqual(archives_in(out), paths + [later])
        # The notice for the missing argument comes after A's reports, before C's.
        self.assertTrue(err.startswith("Error: missing does not exist:"), err)
        code, out, err = run("zip", "-q", "A", "C", cwd=self.root)
        self.assertEqual((code, out), (1, ""))
        self.assertEqual(err, f"{paths[-1]}: 1 invalid\n{FAILED}")
        code, out, _ = run("zip", "--json", "A", "C", cwd=self.root)
        self.assertEqual([d["zip_file"] for d in json_documents(out)], paths + [later])


class CommandLine(TempTree):
    def test_refused_before_any_folder_is_read(self):
        cases = [
            ([], "requires at least 1 arg(s), only received 0"),
            (["--json", "--yaml", "nope"], "if any flags in the group [json yaml jsonl] are set "
             "none of the others can be; [json yaml] were all set"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                code, out, err = run("zip", *args, cwd=self.root)
                self.assertEqual((code, out), (1, ""))
                usage = "Usage:\n  relvet zip [folder...] [flags]\n"
                self.assertTrue(err.startswith(f"Error: {message}\n{usage}"), err)
                self.assertTrue(err.endswith(f"\n{message}\n"), err)

    def test_profile_file_that_cannot_be_created(self):
        self.write("Rel/a.zip", zc.corpus()["good.zip"])
        code, out, err = run("zip", "--cpuprofile", self.path("no/such/dir/p.prof"),
                             self.path("Rel"))
        self.assertEqual((code, out), (1, ""))
        self.assertTrue(err.startswith("Error: failed to create CPU profile file: "), err)

    def test_help(self):
        code, out, err = run("zip", "--help")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith(
            "Validate ZIP file integrity by testing all entries in ZIP files "
            "(equivalent to zip -T).\n"
            "\n"
            "The command will search for ZIP files (case insensitive) in each specified folder\n"
            "and validate all entries in each ZIP file by reading them and verifying their CRC-32 "
            "checksums.\n"
            "\n"
            "When the recursive option (-r) is used, the command will search for ZIP files in all\n"
            "subdirectories of the specified folder(s).\n"
            "\n"
            "Examples:\n"
            "  # Validate ZIP files in a single folder\n"
            "  relvet zip /path/to/release\n"
            "\n"
            "  # Validate ZIP files in multiple folders\n"
            "  relvet zip /path/to/release1 /path/to/release2\n"
            "\n"
            "  # Validate ZIP files recursively\n"
            "  relvet zip -r /path/to/releases\n"
            "\n"
            "Usage:\n"
            "  relvet zip [folder...] [flags]\n"), out)
        flags = [
            r"-w, --workers int +Number of parallel workers \(0 = auto-detect\)",
            r"-b, --buffer-size int +Buffer size for file reading in bytes "
            r"\(accepted for symmetry with sfv; has no effect on archive tests\)",
            r"-v, --verbose +Show detailed validation results for each entry",
            r"-q, --quiet +Quiet mode - only show errors",
            r"-r, --recursive +Recursively search for ZIP files in subdirectories",
            r"    --cpuprofile string +Write CPU profile to file",
            r"    --json +Output results in JSON format",
            r"    --jsonl +Output results in JSON Lines format \(one compact JSON document per line\)",
            r"    --yaml +Output results in YAML format",
        ]
        for flag in flags:
            self.assertRegex(out, re.compile("^  " + flag + "$", re.M))
        code, out, _ = run("--help")
        self.assertRegex(out, re.compile(r"^  zip +Validate ZIP file integrity$", re.M))


def yaml_documents(text):
    """Reports are written back to back, each a document of the stream."""
    return list(yaml.safe_load_all(text))


class MachineReports(TempTree):
    def test_json_documents(self):
        rel = self.path("Rel")
        mixed = self.write("Rel/a&b.zip", mixed_archive())
        text = self.write("Rel/c.zip", "not an archive")
        code, out, err = run("zip", "--json", rel)
        self.assertEqual(code, 1)
        self.assertIn("a\\u0026b.zip", out)
        self.assertNotIn("Validating files...", out + err)  # no bar off a terminal
        self.assertTrue(err.endswith(FAILED))
        first, second = json_documents(out)
        self.assertEqual(first, {
            "zip_file": mixed, "total_entries": 3, "valid_entries": 1, "invalid_entries": 2,
            "results": [
                {"name": "ok.txt", "valid": True},
                {"name": "bad.bin", "valid": False, "error": READ_FAILED + "zip: checksum error"},
                {"name": "m.bin", "valid": False,
                 "error": "failed to open entry: zip: unsupported compression algorithm"}],
            "errors": first["errors"],
        })
        self.assertEqual(sorted(first["errors"]), [
            "failed to open entry: zip: unsupported compression algorithm",
            READ_FAILED + "zip: checksum error"])
        self.assertEqual(list(first), ["zip_file", "total_entries", "valid_entries",
                                       "invalid_entries", "results", "errors"])
        self.assertEqual(second, {"zip_file": text, "total_entries": 0, "valid_entries": 0,
                                  "invalid_entries": 1,
                                  "errors": ["failed to open ZIP file: zip: not a valid zip file"]})
        code, out, err = run("zip", "--json", "-q", self.path("Rel"))
        self.assertEqual(err, FAILED)  # quiet silences the display, never the reports
        self.assertEqual(len(json_documents(out)), 2)

    def test_yaml_reads_back(self):
        good = self.write("Rel/a.zip", zc.made_with_zipfile([("123", b"1", zc.STORED),
                                                             ("yes", b"2", zc.DEFLATED)]))
        bad = self.write("Rel/b.zip", zc.corpus()["stored-flipped.zip"])
        code, out, err = run("zip", "--yaml", "-q", self.path("Rel"))
        self.assertEqual((code, err), (1, FAILED))
        self.assertTrue(out.startswith(f"---\nzip_file: {good}\ntotal_entries: 2\n"), out)
        self.assertIn("results:\n    - name: \"123\"\n      valid: true\n", out)
        self.assertEqual(yaml_documents(out), [
            {"zip_file": good, "total_entries": 2, "valid_entries": 2, "invalid_entries": 0,
             "results": [{"name": "123", "valid": True}, {"name": "yes", "valid": True}]},
            {"zip_file": bad, "total_entries": 1, "valid_entries": 0, "invalid_entries": 1,
             "results": [{"name": "a.bin", "valid": False,
                          "error": READ_FAILED + "zip: checksum error"}],
             "errors": [READ_FAILED + "zip: checksum error"]},
        ])

    def test_names_that_are_not_utf8(self):
        self.write("Rel/a.zip", zc.crafted([{"name": b"caf\xe9.txt", "payload": b"x",
                                              "crc": zc.zlib.crc32(b"x"), "usize": 1}]))
        for fmt, load in (("--json", json.loads), ("--yaml", yaml.safe_load)):
            with self.subTest(fmt=fmt):
                code, out, err = run("zip", fmt, "-q", self.path("Rel"))
                self.assertEqual((code, err), (0, ""))
                self.assertEqual(load(out)["results"], [{"name": "caf\ufffd.txt", "valid": True}])


def run_limited(*args, seconds=20):
    """run() for inputs that used to hang: gives up after seconds."""
    env = dict(os.environ, NO_COLOR="1", TERM="xterm")
    p = subprocess.run([BIN, *args], env=env, capture_output=True, timeout=seconds)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


class HostileArchives(TempTree):
    def test_fifo_and_device_link_are_never_read(self):
        os.makedirs(self.path("Rel"))
        fifo, zero = self.path("Rel/a.zip"), self.path("Rel/b.zip")
        os.mkfifo(fifo)
        os.symlink("/dev/zero", zero)
        for args in ([], ["-r"]):
            with self.subTest(args=args):
                code, out, err = run_limited("zip", "--json", "-q", *args, self.path("Rel"))
                self.assertEqual((code, err), (1, FAILED))
                self.assertEqual(json_documents(out), [
                    {"zip_file": path, "total_entries": 0, "valid_entries": 0,
                     "invalid_entries": 1, "errors": ["failed to open ZIP file: not a regular file"]}
                    for path in (fifo, zero)])

    def test_overlap_bomb_fails_at_once(self):
        self.write("Rel/bomb.zip", zc.overlap_bomb(50, 1 << 20))
        start = time.monotonic()
        code, out, err = run_limited("zip", "--json", "-q", self.path("Rel"))
        took = time.monotonic() - start
        self.assertEqual((code, err), (1, FAILED))
        (doc,) = json_documents(out)
        self.assertEqual((doc["total_entries"], doc["valid_entries"], doc["invalid_entries"]),
                         (50, 0, 50))
        self.assertEqual(doc["errors"], [OVERLAP] * 50)
        self.assertLess(took, 10)

    @unittest.skipUnless(shutil.which("zip"), "zip is not installed")
    def test_split_archive_is_named(self):
        self.write("Rel/movie.mkv", zc.noise(150000, 7))
        subprocess.run(["zip", "-q", "-s", "64k", "movie.zip", "movie.mkv"], check=True,
                       cwd=self.path("Rel"))
        os.remove(self.path("Rel/movie.mkv"))
        code, out, err = run("zip", "--json", "-q", self.path("Rel"))
        self.assertEqual((code, err), (1, FAILED))
        (doc,) = json_documents(out)
        self.assertEqual(doc["errors"],
                         ["failed to open ZIP file: zip: split archive (not supported)"])

    def test_error_lists_in_entry_order(self):
        big = bytes(32 << 20)  # fails last when tested in parallel
        self.write("Rel/order.zip", zc.crafted([
            {"name": "big.bin", "payload": zc.raw_deflate(big), "method": 8, "crc": 1,
             "usize": len(big)},
            {"name": "ok.txt", "payload": b"fine", "crc": zc.zlib.crc32(b"fine"), "usize": 4},
            {"name": "m.bin", "payload": b"x", "method": 12, "crc": 0, "usize": 1},
            {"name": "short.bin", "payload": b"abc", "crc": 0, "usize": 10},
            {"name": "enc.bin", "payload": b"e", "flags": 1, "crc": 0, "usize": 1},
        ]))
        for fmt, load in (("--json", json_documents), ("--yaml", yaml_documents)):
            with self.subTest(fmt=fmt):
                outs = {run("zip", fmt, "-q", "-w", "4", self.path("Rel"))[1] for _ in range(3)}
                self.assertEqual(len(outs), 1)  # the same document every time
                (doc,) = load(outs.pop())
                self.assertEqual(doc["errors"], [r["error"] for r in doc["results"]
                                                 if "error" in r])
                self.assertEqual(doc["errors"][0], READ_FAILED + "zip: checksum error")


# What relvet reports for each archive of the corpus: no errors (passes), or its errors.
EXPECTED = {
    "good.zip": [],
    "stored-flipped.zip": [READ_FAILED + "zip: checksum error"],
    "deflated-flipped.zip": [READ_FAILED],  # the decompressor's own text follows
    "truncated.zip": ["failed to open ZIP file: zip: not a valid zip file"],
    "text.zip": ["failed to open ZIP file: zip: not a valid zip file"],
    "empty.zip": ["no entries found in ZIP file"],
    "folders-only.zip": ["no entries found in ZIP file"],
    "bzip2.zip": ["failed to open entry: zip: unsupported compression algorithm"],
    "zip64.zip": [],
    "descriptor.zip": [],
    "same-name.zip": [],
    "same-name-second-bad.zip": [READ_FAILED],
    "encrypted.zip": [ENCRYPTED],
    "encrypted-flag-only.zip": [ENCRYPTED],
    "aes.zip": [ENCRYPTED],
    "too-many-entries.zip": ["failed to open ZIP file: zip: not a valid zip file"],
    "directory-past-end.zip": ["failed to open ZIP file: zip: not a valid zip file"],
    "crc-zero.zip": [READ_FAILED + "zip: checksum error"],
    "crc-zero-empty.zip": [],
    "overlap.zip": [OVERLAP] * 3,
    "cut-release.zip": [f"failed to open ZIP file: zip: {zc.cut_release()[1]} bytes of unknown "
                        "data before the first entry"],
    "joined.zip": [f"failed to open ZIP file: zip: {zc.joined()[1]} bytes of unknown data "
                   "before the first entry"],
    "folder-attribute.zip": [READ_FAILED + "zip: checksum error"],
    "folder-mode.zip": [READ_FAILED + "zip: checksum error"],
    "split-part.zip": ["failed to open ZIP file: zip: split archive (not supported)"],
}

# Where relvet's verdict deliberately differs from `unzip -t`, and why.
DIFFERS_FROM_UNZIP = {
    "folders-only.zip": "an archive without file entries fails as unlistable",
    "bzip2.zip": "only stored and deflate entries are supported",
}


class Corpus(TempTree):
    def setUp(self):
        super().setUp()
        self.paths = zc.write_corpus(self.path("Corpus"))
        code, out, err = run("zip", "--json", "-q", self.path("Corpus"))
        self.assertEqual((code, err), (1, FAILED))
        self.reports = {os.path.basename(d["zip_file"]): d for d in json_documents(out)}

    def test_verdicts_and_messages(self):
        self.assertEqual(sorted(self.reports), sorted(EXPECTED))
        for name, want in EXPECTED.items():
            with self.subTest(name=name):
                got = self.reports[name].get("errors", [])
                self.assertEqual(len(got), len(want), got)
                for text, prefix in zip(got, want):
                    self.assertTrue(text.startswith(prefix), text)
                    if prefix != READ_FAILED:
                        self.assertEqual(text, prefix)
                self.assertEqual(self.reports[name]["invalid_entries"], len(want))

    @unittest.skipUnless(shutil.which("unzip"), "unzip is not installed")
    def test_verdicts_agree_with_unzip(self):
        for name, path in self.paths.items():
            with self.subTest(name=name):
                unzip_passes = subprocess.run(["unzip", "-tqq", path], stdin=subprocess.DEVNULL,
                                              capture_output=True).returncode == 0
                passes = self.reports[name]["invalid_entries"] == 0
                if name in DIFFERS_FROM_UNZIP:
                    self.assertNotEqual(passes, unzip_passes, DIFFERS_FROM_UNZIP[name])
                else:
                    self.assertEqual(passes, unzip_passes)


if __name__ == "__main__":
    unittest.main()
