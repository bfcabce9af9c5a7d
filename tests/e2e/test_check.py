"""End-to-end behaviour of `relvet check`: one verdict per release from its rules, SFV
files and archives."""
import io
import json
import os
import shutil
import unittest
import zipfile

import yaml

from relvet_run import TempTree, crc, run

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(SOURCE, "examples")
FAILED = "Error: one or more releases failed\n"

# Every category asks for one .nfo file and nothing else.
PRESET = """\
---
schema_version: 1
rules:
""" + "".join(f"""\
  {category}:
    deny_unexpected: false
    rules:
      - pattern: "*.nfo"
        min: 1
        max: 1
""" for category in ("app", "episode", "movie", "series"))


def make_zip(entries):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)
    return buf.getvalue()


def corrupt_zip(entries):
    """An archive whose first entry's data has one byte changed (its CRC no longer fits)."""
    data = bytearray(make_zip(entries))
    name_len = int.from_bytes(data[26:28], "little")
    extra_len = int.from_bytes(data[28:30], "little")
    data[30 + name_len + extra_len] ^= 0xFF
    return bytes(data)


class CheckTree(TempTree):
    def setUp(self):
        super().setUp()
        self.home = self.path("home")
        os.makedirs(self.home)
        self.preset = self.write("preset.yaml", PRESET)

    def check(self, *args):
        return run("check", "-p", self.preset, *args, cwd=self.root, env={"HOME": self.home})

    def movie(self, name, bad=(), missing=(), nfo=True):
        files = {"a.rar": b"rar data", "a.r00": b"r00 data"}
        listed = list(files)
        for m in missing:
            files.pop(m)
        if nfo:
            self.write(os.path.join("lib", name, "a.nfo"), "nfo")
        self.release(os.path.join("lib", name), files, listed=listed, bad=bad, sfv="a.sfv")
        return self.path(os.path.join("lib", name))


class Verdicts(CheckTree):
    def setUp(self):
        super().setUp()
        self.good = self.movie("Good.Movie.2020.1080p.BluRay.x264-GRP")
        # A sub-folder's SFV file belongs to the release.
        self.release(os.path.join(self.good, "CD1"), {"b.rar": b"cd1"}, sfv="cd1.sfv")
        self.corrupt = self.movie("Corrupt.Movie.2020.1080p.BluRay.x264-GRP", bad=("a.r00",))
        self.missing = self.movie("Missing.Movie.2020.1080p.BluRay.x264-GRP", missing=("a.r00",))
        self.norule = self.movie("Nfoless.Movie.2020.1080p.BluRay.x264-GRP", nfo=False)
        app = os.path.join("lib", "Broken.Tool.v1.0-GRP")
        self.write(os.path.join(app, "a.nfo"), "nfo")
        self.write(os.path.join(app, "tool.zip"), corrupt_zip([("tool.bin", b"x" * 4000)]))
        self.write(os.path.join(app, "docs.zip"), make_zip([("readme.txt", b"hello")]))
        self.app = self.path(app)
        # A season pack holding an episode release: each is checked on its own.
        self.pack = self.path("lib/Harbour.Lights.S01.720p.HDTV.x264-GRP")
        self.write("lib/Harbour.Lights.S01.720p.HDTV.x264-GRP/a.nfo", "nfo")
        self.episode = os.path.join(self.pack, "Harbour.Lights.S01E01.720p.HDTV.x264-GRP")
        self.write(os.path.join(self.episode, "a.nfo"), "nfo")
        self.release(self.episode, {"e.rar": b"e"}, listed=["e.rar", "e.r00"], sfv="e.sfv")

    def test_one_line_per_release_and_the_failing_items_under_it(self):
        code, out, err = self.check("-r", "lib")
        # The pack and the episode inside it count as two.
        self.assertEqual((code, err), (1, "7 releases checked: 1 passed, 6 failed\n" + FAILED))
        real = crc(b"r00 data")
        listed = "%08X" % (int(real, 16) ^ 1)
        self.assertEqual(out.splitlines(), [
            f"✗ {self.app}  app  zip 1/2  rules 1/1",
            "    ✗ tool.zip: tool.bin (failed to read entry (CRC-32 mismatch or corrupted):"
            " flate: corrupt input)",
            f"✗ {self.corrupt}  movie  sfv 1/2  rules 1/1",
            f"    ✗ a.r00 (checksum mismatch: expected {listed}, got {real})",
            f"✓ {self.good}  movie  sfv 3/3  rules 1/1",
            # The episode inside the pack gets its own line, and fails the pack.
            f"✗ {self.pack}  series  rules 1/1  releases 0/1",
            "    ✗ Harbour.Lights.S01E01.720p.HDTV.x264-GRP (release failed)",
            f"✗ {self.episode}  episode  sfv 1/2  rules 1/1",
            "    ✗ e.r00 (MISSING)",
            f"✗ {self.missing}  movie  sfv 1/2  rules 1/1",
            "    ✗ a.r00 (MISSING)",
            f"✗ {self.norule}  movie  sfv 2/2  rules 0/1",
            "    ✗ rule *.nfo - found 0 matches, but minimum required is 1",
        ])

    def test_a_passing_release_passes(self):
        self.assertEqual(self.check(self.good),
                         (0, f"✓ {self.good}  movie  sfv 3/3  rules 1/1\n", ""))

    def test_unknown_category_fails_unless_forced(self):
        plain = self.path("lib/plain folder")
        self.write("lib/plain folder/a.nfo", "nfo")
        code, out, err = self.check(plain)
        self.assertEqual((code, err), (1, FAILED))
        self.assertEqual(out, f"✗ {plain}  unknown\n"
                              "    ✗ unknown or unsupported release category"
                              " (use --overwrite CATEGORY)\n")
        # The forced category is matched as validate matches it.
        self.assertEqual(self.check("--overwrite", "App", plain),
                         (0, f"✓ {plain}  app  rules 1/1\n", ""))

    def test_quiet_prints_failing_releases_only_on_standard_error(self):
        code, out, err = self.check("-q", self.good, self.missing)
        self.assertEqual((code, out), (1, ""))
        self.assertEqual(err, f"{self.missing}: check failed: a.r00 (MISSING), sfv 1/2, rules 1/1\n"
                         + FAILED)

    def test_machine_readable_documents_hold_the_three_reports(self):
        code, out, _ = self.check("--json", self.good, self.app)
        self.assertEqual(code, 1)
        docs = [json.loads(d) for d in out.replace("}\n{", "}\x00{").split("\x00")]
        self.assertEqual([list(d) for d in docs],
                         [["folder_path", "category", "valid", "validate", "sfv", "zip", "volume_sets",
                           "unlisted", "nested_releases"]] * 2)
        good, app = docs
        self.assertEqual((good["category"], good["valid"]), ("movie", True))
        self.assertEqual([s["sfv_file"]["path"] for s in good["sfv"]],
                         [os.path.join(self.good, "CD1", "cd1.sfv"),
                          os.path.join(self.good, "a.sfv")])
        self.assertEqual(good["validate"]["folder_path"], self.good)
        self.assertEqual((app["valid"], [z["invalid_entries"] for z in app["zip"]]), (False, [0, 1]))
        # The same documents as the commands alone write.
        _, alone, _ = run("sfv", "--json", self.good, cwd=self.root, env={"HOME": self.home})
        self.assertEqual(good["sfv"][1], json.loads(alone))
        code, out, _ = self.check("--yaml", self.good)
        self.assertEqual((code, yaml.safe_load(out)["valid"]), (0, True))

    def test_lines_that_are_not_entries_fail_the_release(self):
        with open(os.path.join(self.good, "a.sfv"), "a") as f:
            f.write("b.rar 8CDC16830\n")
        code, out, err = self.check(self.good)
        self.assertEqual((code, err), (1, FAILED))
        self.assertEqual(out, f"✗ {self.good}  movie  sfv 3/4  rules 1/1\n"
                              "    ✗ a.sfv (line 3: not an SFV entry)\n")
        self.assertEqual(self.check("-q", self.good),
                         (1, "", f"{self.good}: check failed: a.sfv (line 3: not an SFV entry), "
                                 "sfv 3/4, rules 1/1\n" + FAILED))
        code, out, _ = self.check("--json", self.good)
        result = json.loads(out)["sfv"][1]["results"][2]
        self.assertEqual(result, {"filename": "b.rar 8CDC16830",
                                  "path": os.path.join(self.good, "a.sfv"), "valid": False,
                                  "error": "line 3: not an SFV entry"})

    def test_verbose_adds_the_full_reports(self):
        code, out, _ = self.check("-v", self.good)
        self.assertEqual(code, 0)
        for piece in ("Validating SFV:", "Validation results:", "a.r00", "Summary:"):
            self.assertIn(piece, out)


class Scope(CheckTree):
    """What a run checks: folders of no category that hold something to check, the releases
    nested in a release, and containers of releases."""

    def setUp(self):
        super().setUp()
        # An upload of no category: one corrupt file and four missing ones.
        self.upload = self.path("uploads/random_upload")
        self.release("uploads/random_upload", {"v.bin": b"data"},
                     listed=["v.bin", "w.bin", "x.bin", "y.bin", "z.bin"], bad=("v.bin",),
                     sfv="u.sfv")
        # A season pack whose episode is corrupt.
        self.pack = self.path("uploads/Harbour.Lights.S01.720p.HDTV.x264-GRP")
        self.write(os.path.join(self.pack, "a.nfo"), "nfo")
        self.episode = os.path.join(self.pack, "Harbour.Lights.S01E01.720p.HDTV.x264-GRP")
        self.write(os.path.join(self.episode, "a.nfo"), "nfo")
        self.release(self.episode, {"e.rar": b"e"}, bad=("e.rar",), sfv="e.sfv")
        self.real = crc(b"e")
        self.listed = "%08X" % (int(self.real, 16) ^ 1)
        # A plain folder of no category and nothing to check.
        self.write("uploads/notes/readme.txt", "x")
        # A release inside the upload is found and checked once, on its own.
        self.inner = os.path.join(self.upload, "Inner.Movie.2020.1080p.BluRay.x264-GRP")
        self.release(self.inner, {"i.rar": b"i"}, sfv="i.sfv")
        self.write(os.path.join(self.inner, "i.nfo"), "nfo")
        self.write("notes/readme.txt", "x")

    def test_a_folder_of_no_category_holding_checks_is_a_release(self):
        code, out, err = self.check("-r", "uploads")
        self.assertEqual((code, err), (1, "4 releases checked: 1 passed, 3 failed\n" + FAILED))
        real = crc(b"data")
        self.assertIn("\n".join([
            f"✗ {self.upload}  unknown  sfv 0/5",
            "    ✗ unknown or unsupported release category (use --overwrite CATEGORY)",
            f"    ✗ v.bin (checksum mismatch: expected {int(real, 16) ^ 1:08X}, got {real})",
            "    ✗ w.bin (MISSING)",
            "    ✗ x.bin (MISSING)",
            "    ✗ y.bin (MISSING)",
            "    ✗ z.bin (MISSING)",
            f"✓ {self.inner}  movie  sfv 1/1  rules 1/1",
        ]) + "\n", out)
        self.assertEqual(out.count("random_upload"), 2)
        # Also when a category is forced: the release inside is checked once.
        code, out, _ = self.check("-r", "--overwrite", "movie", "uploads")
        self.assertEqual((code, out.count(f" {self.inner} ")), (1, 1))
        # The plain folder stays a container.
        self.assertNotIn("notes", out)
        code, out, _ = self.check("-r", "--json", "uploads/random_upload")
        doc, inner = [json.loads(d) for d in out.replace("}\n{", "}\x00{").split("\x00")]
        self.assertEqual((inner["folder_path"], inner["valid"]), (self.inner, True))
        self.assertEqual((code, doc["folder_path"], doc["category"], doc["valid"]),
                         (1, self.upload, "", False))
        self.assertEqual(doc["sfv"][0]["missing_files"], 4)

    def test_a_pack_checks_its_nested_releases_and_fails_with_them(self):
        lines = [
            f"✗ {self.pack}  series  rules 1/1  releases 0/1",
            "    ✗ Harbour.Lights.S01E01.720p.HDTV.x264-GRP (release failed)",
            f"✗ {self.episode}  episode  sfv 0/1  rules 1/1",
            f"    ✗ e.rar (checksum mismatch: expected {self.listed}, got {self.real})",
        ]
        tally = "2 releases checked: 0 passed, 2 failed\n"
        for args, err_want in (((self.pack,), FAILED), (("-r", self.pack), tally + FAILED)):
            code, out, err = self.check(*args)
            self.assertEqual((code, out.splitlines(), err), (1, lines, err_want), args)
        code, out, err = self.check("-q", self.pack)
        self.assertEqual((code, out), (1, ""))
        self.assertEqual(err, "".join([
            f"{self.pack}: check failed: Harbour.Lights.S01E01.720p.HDTV.x264-GRP"
            " (release failed), rules 1/1, releases 0/1\n",
            f"{self.episode}: check failed: e.rar (checksum mismatch: expected {self.listed},"
            f" got {self.real}), sfv 0/1, rules 1/1\n",
            FAILED]))
        code, out, _ = self.check("--json", self.pack)
        docs = [json.loads(d) for d in out.replace("}\n{", "}\x00{").split("\x00")]
        self.assertEqual(code, 1)
        self.assertEqual([(d["folder_path"], d["valid"]) for d in docs],
                         [(self.pack, False), (self.episode, False)])
        self.assertEqual(docs[0]["nested_releases"],
                         [{"folder_path": self.episode, "valid": False}])
        code, out, _ = self.check("--yaml", self.pack)
        docs = list(yaml.safe_load_all(out))
        self.assertEqual((code, [d["valid"] for d in docs]), (1, [False, False]))

    def test_a_container_of_releases_points_at_recursion(self):
        self.movie("Shelved.Movie.2020.1080p.BluRay.x264-GRP")
        lib = self.path("lib")
        hint = f"({lib} holds release folders: use -r)\n"
        code, out, err = self.check("lib")
        self.assertEqual((code, err), (1, FAILED))
        self.assertEqual(out, f"✗ {lib}  unknown\n"
                              "    ✗ unknown or unsupported release category"
                              " (use --overwrite CATEGORY)\n"
                              "    " + hint)
        self.assertEqual(self.check("-q", "lib")[2], f"{lib}: unknown category {hint}" + FAILED)
        code, _, err = run("validate", "-p", self.preset, "lib", cwd=self.root,
                           env={"HOME": self.home})
        self.assertEqual(code, 1)
        self.assertIn(f"Warning: {lib} - unknown or unsupported release category\n", err)
        self.assertIn("  " + hint, err)
        # A folder of no category without releases in it gets no hint.
        for command in ("check", "validate"):
            _, out, err = run(command, "-p", self.preset, "notes", cwd=self.root,
                              env={"HOME": self.home})
            self.assertNotIn("use -r", out + err)


class Completeness(CheckTree):
    """Volume sets with a gap or without their first volume, and files that belong with what
    the SFV files list but are listed in none of them."""

    def check_movie(self, files, listed):
        """A movie release holding files (names, data of their own); listed: the names an SFV
        file lists, None for no SFV file."""
        folder = os.path.join("lib", "Some.Movie.2020.1080p.BluRay.x264-GRP")
        shutil.rmtree(self.path("lib"), ignore_errors=True)
        self.write(os.path.join(folder, "a.nfo"), "nfo")
        data = {name: name.encode() for name in files}
        if listed is None:
            for name in files:
                self.write(os.path.join(folder, name), data[name])
        else:
            self.release(folder, data, listed=listed, sfv="a.sfv")
        code, out, err = self.check(self.path(folder))
        self.assertEqual(err, FAILED if code else "")
        head, *items = out.splitlines()
        return code, head.split("  ", 2)[-1], items

    def test_volume_sets(self):
        olds = ["a.rar"] + [f"a.r{i:02}" for i in range(100)]
        cases = [
            # files, SFV listing (None: no SFV file), counts, items
            (["a.rar", "a.r00", "a.r01", "a.r03"], None,
             "rules 1/1  volumes 4/5", ["a.r02 (missing from the volume set)"]),
            (["a.r00", "a.r01"], ["a.r00", "a.r01"],
             "sfv 2/2  rules 1/1  volumes 2/3", ["a.rar (missing from the volume set)"]),
            (olds + ["a.s01"], None, "rules 1/1  volumes 102/103",
             ["a.s00 (missing from the volume set)"]),
            (["a.part01.rar", "a.part03.rar"], None, "rules 1/1  volumes 2/3",
             ["a.part02.rar (missing from the volume set)"]),
            (["a.part2.rar"], None, "rules 1/1  volumes 1/2",
             ["a.part1.rar (missing from the volume set)"]),
            (["a.7z.001", "a.7z.003"], None, "rules 1/1  volumes 2/3",
             ["a.7z.002 (missing from the volume set)"]),
            (["CD1/a.rar", "CD1/a.r01", "CD2/a.rar"], None, "rules 1/1  volumes 3/4",
             ["CD1/a.r00 (missing from the volume set)"]),
            (["A.RAR", "A.R01"], None, "rules 1/1  volumes 2/3",
             ["A.R00 (missing from the volume set)"]),
            # Complete sets pass; a volume after the last one present cannot be known but by
            # the SFV file.
            (["a.rar", "a.r00", "b.part1.rar", "b.part2.rar", "c.001", "c.002"], None,
             "rules 1/1", []),
            (["a.rar", "a.r00"], ["a.rar", "a.r00", "a.r01"],
             "sfv 2/3  rules 1/1", ["a.r01 (MISSING)"]),
            # A volume the SFV file names as missing is named once.
            (["a.rar", "a.r01"], ["a.rar", "a.r00", "a.r01"],
             "sfv 2/3  rules 1/1  volumes 2/3", ["a.r00 (MISSING)"]),
        ]
        for files, listed, counts, items in cases:
            with self.subTest(files=files[:4], listed=listed):
                code, got, got_items = self.check_movie(files, listed)
                self.assertEqual((code, got, [i.lstrip(" ✗") for i in got_items]),
                                 (1 if items else 0, counts, items))

    def test_unlisted_files(self):
        album = ["01.mp3", "02.mp3"]
        cases = [
            (["a.rar", "a.r00", "a.r01", "a.r02"], ["a.rar", "a.r00", "a.r01"],
             "sfv 3/3  rules 1/1  unlisted 1", ["a.r02 (not listed in any SFV file)"]),
            (album + ["03.mp3", "cover.jpg", "a.m3u", "x.diz", "Sample/s.mp3",
                      "Proof/p.mp3", "notes.txt"], album,
             "sfv 2/2  rules 1/1  unlisted 1", ["03.mp3 (not listed in any SFV file)"]),
            # Another SFV file lists it.
            (album + ["CD2/03.mp3"], album, "sfv 2/2  rules 1/1  unlisted 1",
             ["CD2/03.mp3 (not listed in any SFV file)"]),
            (album + ["notes.txt"], album, "sfv 2/2  rules 1/1", []),
        ]
        for files, listed, counts, items in cases:
            with self.subTest(files=files, listed=listed):
                code, got, got_items = self.check_movie(files, listed)
                self.assertEqual((code, got, [i.lstrip(" ✗") for i in got_items]),
                                 (1 if items else 0, counts, items))

    def test_documents_list_volume_sets_and_unlisted_files(self):
        folder = self.path("lib/Some.Movie.2020.1080p.BluRay.x264-GRP")
        self.write(os.path.join(folder, "a.nfo"), "nfo")
        self.release(folder, {"a.rar": b"1", "a.r01": b"2"}, sfv="a.sfv")
        self.write(os.path.join(folder, "b.rar"), "3")
        code, out, _ = self.check("--json", folder)
        doc = json.loads(out)
        self.assertEqual(code, 1)
        self.assertEqual(list(doc)[6:], ["volume_sets", "unlisted", "nested_releases"])
        join = lambda *names: [os.path.join(folder, n) for n in names]
        self.assertEqual(doc["volume_sets"], [
            {"first": join("a.rar")[0], "volumes": join("a.rar", "a.r01"),
             "missing": join("a.r00")},
            {"first": join("b.rar")[0], "volumes": join("b.rar"), "missing": []}])
        self.assertEqual(doc["unlisted"], join("b.rar"))
        self.assertEqual(doc["nested_releases"], [])


class Reasons(CheckTree):
    """Every failing item says what found it; counts never read all-passed over a failure."""

    def test_a_truncated_listed_archive_fails_both_checks_by_name(self):
        app = "lib/Broken.Tool.v1.0-GRP"
        self.write(os.path.join(app, "a.nfo"), "nfo")
        whole = make_zip([("tool.bin", b"x" * 4000)])
        self.release(app, {"tool.zip": whole[:len(whole) // 2]}, sfv="a.sfv")
        # The SFV file lists the whole archive's CRC.
        self.write(os.path.join(app, "a.sfv"), f"tool.zip {crc(whole)}\n")
        code, out, err = self.check(app)
        self.assertEqual((code, err), (1, FAILED))
        head, sfv_item, zip_item = out.splitlines()
        self.assertEqual(head, f"✗ {self.path(app)}  app  sfv 0/1  zip 0/1  rules 1/1")
        self.assertTrue(sfv_item.startswith(
            f"    ✗ tool.zip (sfv: checksum mismatch: expected {crc(whole)}, got "), sfv_item)
        self.assertTrue(zip_item.startswith("    ✗ tool.zip (zip: "), zip_item)
        code, _, err = self.check("-q", app)
        self.assertTrue(err.startswith(f"{self.path(app)}: check failed: tool.zip (sfv: "), err)
        self.assertTrue(err.endswith(", sfv 0/1, zip 0/1, rules 1/1\n" + FAILED), err)


class LiveLine(CheckTree):
    """On a terminal, standard error carries a line counting releases and bytes, taken off the
    screen before each release's report and at the end."""

    def test_counts_on_a_terminal_and_leaves_nothing(self):
        from test_terminal import Terminal
        for n in range(3):
            self.movie(f"Live.Movie.{2000 + n}.1080p.BluRay.x264-GRP")
        term = Terminal(["check", "-p", self.preset, "-r", self.path("lib")],
                        env={"HOME": self.home}, on=("stderr",))
        code, shown, out, _ = term.finish()
        self.assertEqual(code, 0)
        self.assertIn(b"Checking releases: 0/3, 0 B read", shown)
        # Every drawing is wiped with blanks; nothing is left on the line but the tally.
        tally = b"3 releases checked: 3 passed, 0 failed\n"
        self.assertTrue(shown.endswith(b"\r" + tally), shown[-80:])
        self.assertNotIn(b"\x1b", shown)
        self.assertEqual(out.decode().count("✓ "), 3)
        # A pipe gets no live line at all.
        code, _, err = self.check("-r", "lib")
        self.assertEqual((code, err), (0, tally.decode()))


class Examples(TempTree):
    def test_bundled_examples(self):
        home = self.path("home")
        os.makedirs(home)
        code, out, err = run("check", "-r", EXAMPLES, env={"HOME": home})
        created = os.path.join(home, ".config", "relvet", "presets.yaml")
        self.assertEqual((code, err), (1, f"Created default preset file: {created}\n"
                                       "9 releases checked: 5 passed, 4 failed\n" + FAILED))
        passed = [l.split()[1] for l in out.splitlines() if l.startswith("✓")]
        self.assertEqual([os.path.basename(p) for p in passed], [
            "Clean.Release.2024.1080p.WEB.x264-GRP", "Harbour.Lights.S01E02.720p.HDTV.x264-GRP",
            "Northern_Echoes-Quiet_Tides-WEB-2022-GRP", "The.Quiet.Harbour.2021.1080p.BluRay.x264-GRP",
            "Tidy.Notes.v2.4.1-GRP"])
        self.assertIn("broken.release.2023.720p.hdtv.x264-grp.r01 (MISSING)", out)


if __name__ == "__main__":
    unittest.main()
