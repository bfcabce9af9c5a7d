"""End-to-end behaviour of `relvet check`: one verdict per release from its rules, SFV
files and archives."""
import io
import json
import os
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
        self.release(os.path.join(self.good, "CD1"), {"b.r01": b"cd1"}, sfv="cd1.sfv")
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
        self.assertEqual((code, err), (1, FAILED))
        real = crc(b"r00 data")
        listed = "%08X" % (int(real, 16) ^ 1)
        self.assertEqual(out.splitlines(), [
            f"✗ {self.app}  app  zip 1/2  rules 1/1",
            "    ✗ tool.zip: tool.bin (failed to read entry (CRC-32 mismatch or corrupted):"
            " flate: corrupt input)",
            f"✗ {self.corrupt}  movie  sfv 1/2  rules 1/1",
            f"    ✗ a.r00 (checksum mismatch: expected {listed}, got {real})",
            f"✓ {self.good}  movie  sfv 3/3  rules 1/1",
            # The pack's own check leaves the episode inside it to its own line.
            f"✓ {self.pack}  series  rules 1/1",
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
        self.assertEqual(err, f"{self.missing}: check failed, sfv 1/2, rules 1/1\n" + FAILED)

    def test_machine_readable_documents_hold_the_three_reports(self):
        code, out, _ = self.check("--json", self.good, self.app)
        self.assertEqual(code, 1)
        docs = [json.loads(d) for d in out.replace("}\n{", "}\x00{").split("\x00")]
        self.assertEqual([list(d) for d in docs],
                         [["folder_path", "category", "valid", "validate", "sfv", "zip"]] * 2)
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
                         (1, "", f"{self.good}: check failed, sfv 3/4, rules 1/1\n" + FAILED))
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
        # Every drawing is wiped with blanks; nothing is left on the line at the end.
        self.assertTrue(shown.endswith(b"\r"), shown[-80:])
        self.assertNotIn(b"\x1b", shown)
        self.assertEqual(out.decode().count("✓ "), 3)
        # A pipe gets no live line at all.
        code, _, err = self.check("-r", "lib")
        self.assertEqual((code, err), (0, ""))


class Examples(TempTree):
    def test_bundled_examples(self):
        home = self.path("home")
        os.makedirs(home)
        code, out, err = run("check", "-r", EXAMPLES, env={"HOME": home})
        created = os.path.join(home, ".config", "relvet", "presets.yaml")
        self.assertEqual((code, err), (1, f"Created default preset file: {created}\n" + FAILED))
        passed = [l.split()[1] for l in out.splitlines() if l.startswith("✓")]
        self.assertEqual([os.path.basename(p) for p in passed], [
            "Clean.Release.2024.1080p.WEB.x264-GRP", "Harbour.Lights.S01E02.720p.HDTV.x264-GRP",
            "Northern_Echoes-Quiet_Tides-WEB-2022-GRP", "The.Quiet.Harbour.2021.1080p.BluRay.x264-GRP",
            "Tidy.Notes.v2.4.1-GRP"])
        self.assertIn("broken.release.2023.720p.hdtv.x264-grp.r01 (MISSING)", out)


if __name__ == "__main__":
    unittest.main()
