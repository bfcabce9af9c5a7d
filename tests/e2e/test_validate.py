"""End-to-end behaviour of `relvet validate`: presets, reports, errors, exit status."""
import json
import os
import pty
import shutil
import subprocess
import unittest

import yaml

from relvet_run import BIN, TempTree, run

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_PRESET = os.path.join(SOURCE, "lib", "preset", "presets.yaml")
FAILED = "Error: one or more folders had errors\n"
CATEGORIES = "app, audiobook, book, comic, education, episode, game, magazine, movie, music, series"
HINT = f"  (use --overwrite CATEGORY; categories: {CATEGORIES})\n"

MOVIE = ["a.rar", "a.r00", "a.sfv", "a.nfo", "Sample/a-sample.mkv"]


class ValidateTree(TempTree):
    """A temporary tree with its own home folder, so the default preset lands there. The home
    folder holds the default preset already, as after a first run, unless fresh_home is set."""

    fresh_home = False

    def setUp(self):
        super().setUp()
        self.home = self.path("home")
        self.default_file = os.path.join(self.home, ".config", "relvet", "presets.yaml")
        os.makedirs(self.home)
        if not self.fresh_home:
            os.makedirs(os.path.dirname(self.default_file))
            shutil.copyfile(DEFAULT_PRESET, self.default_file)

    def validate(self, *args, env=None):
        return run("validate", *args, cwd=self.root, env=dict({"HOME": self.home}, **(env or {})))

    def folder(self, rel, entries):
        for name in entries:
            if name.endswith("/"):
                os.makedirs(self.path(os.path.join(rel, name)), exist_ok=True)
            else:
                self.write(os.path.join(rel, name), "x")
        return self.path(rel)

    def preset(self, text, name="my.yaml"):
        return self.write(name, text)


class DefaultPreset(ValidateTree):
    fresh_home = True

    def test_first_run_creates_the_default_file(self):
        rel = self.folder("Rel", MOVIE)
        umask = os.umask(0o022)  # the modes asked for are what shows
        try:
            code, out, err = self.validate("--overwrite", "movie", rel)
        finally:
            os.umask(umask)
        created = os.path.join(self.home, ".config", "relvet", "presets.yaml")
        self.assertEqual((code, err), (0, f"Created default preset file: {created}\n"))
        with open(created, "rb") as got, open(DEFAULT_PRESET, "rb") as want:
            content = got.read()
            self.assertEqual(content, want.read())
        self.assertEqual(len(content), 6203)
        self.assertEqual(os.stat(created).st_mode & 0o777, 0o644)
        self.assertEqual(os.stat(os.path.dirname(created)).st_mode & 0o777, 0o755)
        self.assertIn("  Valid rules:    8\n", out)

    def test_creation_is_announced_once_in_text_runs_only(self):
        rel = self.folder("Rel", MOVIE)
        said = f"Created default preset file: {self.default_file}\n"
        self.assertEqual(self.validate("-q", "--overwrite", "movie", rel, "missing")[2],
                         "Error: missing does not exist: stat " + self.path("missing") +
                         ": no such file or directory\n" + FAILED)
        for extra in ([], ["-q"], ["--json"], ["--yaml"], ["--json", "-q"]):
            with self.subTest(extra=extra):
                shutil.rmtree(os.path.join(self.home, ".config"))
                code, _, err = self.validate(*extra, "--overwrite", "movie", rel)
                self.assertEqual((code, err), (0, said if not extra else ""))
                self.assertTrue(os.path.isfile(self.default_file))
                # The second run finds the file and has nothing to announce.
                self.assertEqual(self.validate(*extra, "--overwrite", "movie", rel)[::2], (0, ""))
        # Announced even when the run then stops, before its error.
        shutil.rmtree(os.path.join(self.home, ".config"))
        self.assertEqual(self.validate("--overwrite", "film", rel)[::2], (
            1, said + "Error: invalid category 'film': category not found in preset "
                      f"configuration (categories: {CATEGORIES})\n"))
        # A named preset never creates the default one, so there is nothing to say.
        shutil.rmtree(os.path.join(self.home, ".config"))
        self.assertEqual(self.validate("-p", DEFAULT_PRESET, "--overwrite", "movie", rel)[::2],
                         (0, ""))
        self.assertFalse(os.path.exists(os.path.join(self.home, ".config")))

    def test_home_that_cannot_hold_the_file_falls_back_to_the_built_in_rules(self):
        rel = self.folder("Rel", MOVIE)
        home = self.write("plainfile", "a file, where a home folder should be")
        file = os.path.join(home, ".config", "relvet", "presets.yaml")
        warning = (f"Warning: could not create default preset file {file}: failed to create "
                   f"config directory {os.path.dirname(file)}: mkdir {home}: "
                   "not a directory; using the built-in rules\n")
        for command in ("validate", "check"):
            for extra in ([], ["-q"], ["--json"]):
                with self.subTest(command=command, extra=extra):
                    code, out, err = run(command, *extra, "--overwrite", "movie", rel,
                                         cwd=self.root, env={"HOME": home})
                    if command == "validate":
                        self.assertEqual((code, err), (0, warning))
                    else:  # its SFV file lists nothing, which fails the release, not the run
                        self.assertTrue(err.startswith(warning), err)
                        self.assertNotIn("presets", err[len(warning):])
                    if not extra:
                        self.assertIn("rules 8/8" if command == "check" else
                                      "  Valid rules:    8\n", out)
        # A named preset that cannot be read still fails the run.
        code, _, err = run("validate", "-p", file, rel, cwd=self.root, env={"HOME": home})
        self.assertEqual(code, 1)
        self.assertTrue(err.startswith("Error: failed to load presets: "), err)

    def test_existing_file_is_never_touched(self):
        rel = self.folder("Rel", MOVIE)
        existing = os.path.join(self.home, ".config", "relvet", "presets.yaml")
        mine = "rules:\n  movie: {deny_unexpected: false, rules: [{pattern: '*.rar', min: 2}]}\n"
        self.write(existing, mine)
        code, out, _ = self.validate("--overwrite", "movie", rel)
        self.assertEqual(code, 1)
        self.assertIn("found 1 matches, but minimum required is 2", out)
        with open(existing) as f:
            self.assertEqual(f.read(), mine)
        # An empty file loads with no categories at all.
        self.write(existing, "")
        self.assertEqual(self.validate("--overwrite", "movie", rel), (
            1, "", "Error: invalid category 'movie': category not found in preset configuration\n"))

    def test_preset_path_expansion(self):
        rel = self.folder("Rel", ["x.bin"])
        self.write("home/my.yaml", "rules:\n  any: {deny_unexpected: false}\n")
        for flag in ("~/my.yaml", "~\\my.yaml", "~my.yaml"):
            with self.subTest(flag=flag):
                code, out, err = self.validate("-p", flag, "--overwrite", "any", rel)
                self.assertEqual((code, err), (0, ""))
                self.assertIn("No validation rules found for this category\n", out)
        self.assertFalse(os.path.exists(os.path.join(self.home, ".config")))


class BadPresets(ValidateTree):
    def test_run_stops_before_any_folder(self):
        rel = self.folder("Rel", MOVIE)
        parse = "Error: failed to load presets: failed to parse preset file: "
        cases = [
            ("rules:\n  movie: {deny_unexpected: true\n",
             parse + "libyaml: line 3, column 1: did not find expected ',' or '}' "
                     "(while parsing a flow mapping at line 2, column 10)\n"),
            # What the YAML reference parser rejects is rejected.
            ("rules:\n  movie:\n    deny_unexpected: true\n    rules:\n      - pattern: \"*.nfo",
             parse + "libyaml: line 5, column 24: found unexpected end of stream "
                     "(while scanning a quoted scalar at line 5, column 18)\n"),
            ("rules:\n  movie:\n    deny_unexpected: true\n    rules:\n      - patern: '*.exe'\n",
             parse + 'line 5, column 9: unknown key "patern" in a rule of category "movie"\n'),
            ("rules:\n  movie:\n    deny_unexpected: true\n    maxx: 1\n",
             parse + 'line 4, column 5: unknown key "maxx" in category "movie"\n'),
            ("rules:\n  movie:\n    deny_unexpected: true\n    rules:\n"
             "      - {pattern: '(.*\\.exe', regex: true, max: 1}\n",
             parse + 'line 5, column 19: category "movie": pattern "(.*\\\\.exe": '
                     "invalid regex pattern: missing ): (.*\\.exe\n"),
            ("rules:\n  movie:\n    deny_unexpected: true\n    rules:\n"
             "      - {pattern: '*.[ex', max: 1}\n",
             parse + 'line 5, column 19: category "movie": pattern "*.[ex": '
                     "syntax error in pattern\n"),
            ("rules: " + "[" * 200 + "\n", parse + "line 1, column 71: nesting too deep\n"),
            ("rules:\n  movie: {deny_unexpected: true}\n  movie: {deny_unexpected: true}\n",
             parse + 'line 3, column 3: duplicate key "movie", '
                     'first defined at line 2, column 3\n'),
            ("rules:\n  movie:\n",
             'Error: failed to load presets: category "movie" has no configuration\n'),
            ("rules:\n  movie: []\n",
             'Error: failed to load presets: category "movie" has invalid format: '
             "expected map with 'deny_unexpected' and 'rules'\n"),
            ("rules:\n  movie:\n    rules: []\n",
             'Error: failed to load presets: category "movie" is missing required field '
             "'deny_unexpected'\n"),
            ("rules:\n  movie:\n    deny_unexpected: true\n    rules:\n      - min: abc\n",
             parse + 'line 5, column 14: cannot decode string "abc" as an integer\n'),
        ]
        for text, want in cases:
            with self.subTest(want=want):
                path = self.preset(text)
                for extra in ([], ["--json"], ["-q"]):
                    code, out, err = self.validate(*extra, "-p", path, "--overwrite", "movie",
                                                   rel, "missing")
                    self.assertEqual((code, out), (1, ""))
                    self.assertTrue(err.startswith(want), err)
                    self.assertEqual(err.count("\n"), 1, err)

    def test_missing_preset_file_has_no_fallback(self):
        rel = self.folder("Rel", MOVIE)
        self.write("presets.yaml", "rules: {}\n")  # a default candidate in the working folder
        self.assertEqual(self.validate("-p", "nope.yaml", rel), (
            1, "", "Error: failed to load presets: failed to read preset file: "
                   f"open {self.root}/nope.yaml: no such file or directory\n"))
        code, _, err = self.validate("-p", "~", rel)
        self.assertEqual(code, 1)
        self.assertEqual(err, "Error: failed to load presets: failed to read preset file: "
                              f"read {self.home}: is a directory\n")

    def test_preset_that_is_no_regular_file(self):
        rel = self.folder("Rel", MOVIE)
        os.mkfifo(self.path("fifo.yaml"))
        os.symlink("/dev/zero", self.path("zero.yaml"))
        self.write("big.yaml", "#" * (1 << 20) + "\n")
        cases = [("fifo.yaml", "not a regular file"), ("zero.yaml", "not a regular file"),
                 ("big.yaml", "preset file too large")]
        for name, reason in cases:
            with self.subTest(name=name):
                # Never blocks and never reads: a short timeout is plenty.
                p = subprocess.run([BIN, "validate", "-p", name, rel], cwd=self.root,
                                   env=dict(os.environ, NO_COLOR="1", HOME=self.home),
                                   capture_output=True, timeout=10)
                self.assertEqual((p.returncode, p.stdout.decode(), p.stderr.decode()), (
                    1, "", "Error: failed to load presets: failed to read preset file: "
                           f"read {self.path(name)}: {reason}\n"))

    def test_forced_category_must_name_a_key(self):
        rel = self.folder("Rel", MOVIE)
        for category in ("movie ", "film", "movies"):
            with self.subTest(category=category):
                self.assertEqual(self.validate("--overwrite", category, rel, "missing"), (
                    1, "", f"Error: invalid category '{category}': category not found in "
                           f"preset configuration (categories: {CATEGORIES})\n"))
        # Any key of a custom preset is a category; keys match exactly first, then without
        # regard to case when just one key does.
        path = self.preset("rules:\n  my-own: {deny_unexpected: false}\n"
                           "  Tv: {deny_unexpected: false}\n  tv: {deny_unexpected: true}\n")
        self.assertEqual(self.validate("-q", "-p", path, "--overwrite", "my-own", rel),
                         (0, "", ""))
        for category, key in (("My-Own", "my-own"), ("tv", "tv"), ("Tv", "Tv")):
            with self.subTest(category=category):
                code, out, err = self.validate("--json", "-p", path, "--overwrite", category, rel)
                self.assertEqual(err, "" if key != "tv" else FAILED)
                self.assertEqual(json_documents(out)[0]["category"], key)
        self.assertEqual(self.validate("-p", path, "--overwrite", "TV", rel), (
            1, "", "Error: invalid category 'TV': category not found in preset configuration "
                   "(categories: Tv, my-own, tv)\n"))

    def test_forced_category_in_another_case(self):
        rel = self.folder("Rel", MOVIE)
        for category in ("Movie", "MOVIE"):
            with self.subTest(category=category):
                code, out, err = self.validate("--overwrite", category, rel)
                self.assertEqual((code, err), (0, ""))
                self.assertIn("  Category:     movie\n", out)
                self.assertIn("  Valid rules:    8\n", out)


class TextReports(ValidateTree):
    def header(self, folder, category="movie"):
        return ["", "Validating Release:", f"  Folder:       {folder}",
                f"  Category:     {category}", ""]

    def test_valid_movie(self):
        rel = self.folder("Some.Movie.2019.1080p.BluRay.x264-GRP", MOVIE + ["a.r01"])
        code, out, err = self.validate("--overwrite", "movie", rel)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out, "\n".join(self.header(rel) + [
            "Rule Validation:", "", "Summary:", "  Valid rules:    8", "", ""]))

    def test_valid_movie_verbose(self):
        rel = self.folder("Rel", MOVIE + ["Proof/cover.jpg"])
        code, out, err = self.validate("-v", "--overwrite", "movie", rel)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out, "\n".join(self.header(rel) + [
            "Rule Validation:",
            "  ✓ *.rar (found 1) - Requires only one .rar file",
            "  ✓ *.sfv (found 1) - Requires only one .sfv file",
            "  ✓ *.nfo (found 1) - Requires only one .nfo file",
            "  ✓ Sample (found 1) - Requires only one Sample folder",
            "  ✓ Sample/*.{mkv,mp4} (found 1) - Requires only one *.{mkv,mp4} file inside the "
            "Sample folder",
            "  ✓ .*\\.[r-z]\\d{2}$ (found 1) - Requires at least one .r?? file",
            "  ✓ Proof (found 1) - Allows Proof folder, but not required",
            # A "/" pattern counts the files in the sub-folder, braces or not.
            "  ✓ Proof/*.jpg (found 1) - Allows any amount of .jpg files in the Proof folder",
            "", "Summary:", "  Valid rules:    8", "", ""]))

    def test_failing_movie(self):
        files = ["a.rar", "a.r00", "a.sfv", "Sample/a-sample.mkv", "Sample/readme.txt",
                 "notes.txt", "Subs/a.srt", "Proof/cover.png"]
        rel = self.folder("Rel", files)
        code, out, err = self.validate("--overwrite", "movie", rel)
        self.assertEqual((code, err), (1, FAILED))
        self.assertEqual(out, "\n".join(self.header(rel) + [
            "Rule Validation:",
            "  ✗ *.nfo - found 0 matches, but minimum required is 1",
            "", "Summary:", "  Valid rules:    7", "  Invalid rules:  1", "",
            "Unexpected Files/Directories:",
            "  ✗ Proof/cover.png", "  ✗ Sample/readme.txt", "  ✗ Subs", "  ✗ notes.txt", "",
            "Errors:",
            "  found 0 matches, but minimum required is 1",
            "  found 4 unexpected file(s)/directory(ies)", "", ""]))

    def test_same_folder_as_series(self):
        rel = self.folder("Rel", MOVIE)
        code, out, _ = self.validate("--overwrite", "series", rel)
        self.assertEqual(code, 1)
        self.assertIn("  ✗ * (found 1) - found 1 matches, but minimum required is 2\n", out)
        self.assertIn("  Category:     series\n", out)

    def test_quiet(self):
        good = self.folder("Good", MOVIE)
        bad = self.folder("Bad", MOVIE + ["x.txt"])
        self.assertEqual(self.validate("-q", "--overwrite", "movie", good), (0, "", ""))
        self.assertEqual(self.validate("-q", "--overwrite", "movie", bad, good),
                         (1, "", f"{bad}: validation failed\n" + FAILED))

    def test_folder_arguments(self):
        good = self.folder("Good", MOVIE)
        self.write("file.txt", "x")
        code, out, err = self.validate("-q", "--overwrite", "movie", "nope", "file.txt", "Good",
                                       "./Good/")
        self.assertEqual((code, out), (1, ""))
        self.assertEqual(err, "".join([
            f"Error: nope does not exist: stat {self.root}/nope: no such file or directory\n",
            "Error: file.txt is not a directory\n", FAILED]))
        _, out, _ = self.validate("--overwrite", "movie", "nope", "Good", "./Good/")
        self.assertEqual(out.count(f"  Folder:       {good}\n"), 2)

    def test_no_category_for_a_name_that_is_no_release(self):
        rel = self.folder("misc", MOVIE)
        warning = f"Warning: {rel} - unknown or unsupported release category\n"
        # Text runs hint the way out on the next line; reports and quiet runs do not.
        self.assertEqual(self.validate(rel), (1, "", warning + HINT + FAILED))
        self.assertEqual(self.validate("--json", rel), (1, "", warning + FAILED))
        self.assertEqual(self.validate("--yaml", rel), (1, "", warning + FAILED))
        # A quiet run names the folder and the reason in its one line.
        self.assertEqual(self.validate("-q", rel),
                         (1, "", f"{rel}: unknown or unsupported release category\n" + FAILED))
        # The hint lists the categories of the preset in use; a preset without any has no
        # way out to offer.
        path = self.preset("rules:\n  zines: {deny_unexpected: false}\n"
                           "  Films: {deny_unexpected: false}\n")
        self.assertEqual(self.validate("-p", path, rel), (
            1, "", warning + "  (use --overwrite CATEGORY; categories: Films, zines)\n" + FAILED))
        self.assertEqual(self.validate("-p", self.preset("", "empty.yaml"), rel),
                         (1, "", warning + FAILED))

    def test_recursive_without_release_folders(self):
        # Names of the folders found inside releases read as no release themselves.
        self.folder("Tree", ["plain/x.txt", "other/", "Sample/a.mkv", "Proof/", "CD1/", "Subs/"])
        # Having checked nothing is no pass; even a quiet run says why it fails.
        none = "No valid release folders found in Tree\n"
        self.assertEqual(self.validate("-r", "Tree"), (1, "", none + FAILED))
        self.assertEqual(self.validate("-r", "-q", "--overwrite", "movie", "Tree"),
                         (1, "", none + FAILED))
        self.assertEqual(self.validate("-r", "--json", "Tree"), (1, "", none + FAILED))
        self.assertEqual(run("check", "-r", "Tree", cwd=self.root, env={"HOME": self.home}),
                         (1, "", none + "Error: one or more releases failed\n"))
        self.assertEqual(run("check", "-r", "-q", "Tree", cwd=self.root, env={"HOME": self.home}),
                         (1, "", none + "Error: one or more releases failed\n"))

    def test_colour_follows_standard_output(self):
        rel = self.folder("Rel", MOVIE)
        env = dict(os.environ, HOME=self.home, TERM="xterm")
        env.pop("NO_COLOR", None)
        args = [BIN, "validate", "--overwrite", "movie", rel]
        with open(self.path("out.txt"), "wb") as f:
            subprocess.run(args, env=env, stdout=f, check=True, timeout=60)
        with open(self.path("out.txt"), encoding="utf-8") as f:
            plain = f.read()
        self.assertNotIn("\x1b[", plain)
        self.assertIn("  Folder:       " + rel, plain)
        # The same run on a terminal is coloured, and the padding is taken by the escapes.
        primary, secondary = pty.openpty()
        subprocess.run(args, env=env, stdout=secondary, check=True, timeout=60)
        os.close(secondary)
        coloured = b""
        while True:
            try:
                chunk = os.read(primary, 4096)
            except OSError:
                break
            if not chunk:
                break
            coloured += chunk
        os.close(primary)
        text = coloured.decode().replace("\r\n", "\n")
        self.assertIn("\x1b[35mValidating Release:\x1b[0m\n", text)
        self.assertIn(f"  \x1b[36mFolder:\x1b[0m {rel}\n", text)
        self.assertIn("  \x1b[36mValid rules:\x1b[0m \x1b[32m8\x1b[0m\n", text)


def json_documents(text):
    decoder = json.JSONDecoder()
    docs, i = [], 0
    while i < len(text):
        doc, end = decoder.raw_decode(text, i)
        docs.append(doc)
        assert text[end] == "\n"
        i = end + 1
    return docs


class MachineReports(ValidateTree):
    def test_json_documents(self):
        good = self.folder("A&B", MOVIE)
        bad = self.folder("Bad", ["a.rar", "a.rar.txt"])
        code, out, err = self.validate("--json", "-v", "--overwrite", "movie", good, bad)
        self.assertEqual((code, err), (1, FAILED))
        self.assertIn("A\\u0026B", out)
        first, second = json_documents(out)
        self.assertEqual(list(first), ["folder_path", "category", "valid", "rule_results"])
        self.assertEqual((first["folder_path"], first["category"], first["valid"]),
                         (good, "movie", True))
        self.assertEqual(first["rule_results"][3], {
            "pattern": "Sample", "type": "dir", "matched": 1, "valid": True,
            "description": "Requires only one Sample folder"})
        self.assertTrue(all("error" not in r for r in first["rule_results"]))
        self.assertEqual(list(second), ["folder_path", "category", "valid", "rule_results",
                                        "unexpected_files", "errors"])
        self.assertEqual(second["rule_results"][1], {
            "pattern": "*.sfv", "type": "", "matched": 0, "valid": False,
            "description": "Requires only one .sfv file",
            "error": "found 0 matches, but minimum required is 1"})
        self.assertEqual(second["unexpected_files"], ["a.rar.txt"])
        self.assertEqual(len(second["errors"]), 6)
        self.assertEqual(second["errors"][-1], "found 1 unexpected file(s)/directory(ies)")

    def test_yaml_reads_back_and_quiet_keeps_reports(self):
        rel = self.folder("Rel", MOVIE + ["yes", "123"])
        path = self.preset("rules:\n  movie:\n    deny_unexpected: on\n    rules:\n"
                           "      - {pattern: '*.rar', min: 1}\n      - {pattern: 'Sample', "
                           "type: dir, max: 0x1, description: '#1'}\n")
        code, out, err = self.validate("--yaml", "-q", "-p", path, "--overwrite", "movie", rel)
        self.assertEqual((code, err), (1, FAILED))
        doc = yaml.safe_load(out)
        self.assertEqual(doc, {
            "folder_path": rel, "category": "movie", "valid": False,
            "rule_results": [
                {"pattern": "*.rar", "type": "", "matched": 1, "valid": True},
                {"pattern": "Sample", "type": "dir", "matched": 1, "valid": True,
                 "description": "#1"}],
            "unexpected_files": ["123", "a.nfo", "a.r00", "a.sfv", "yes"],
            "errors": ["found 5 unexpected file(s)/directory(ies)"]})
        self.assertTrue(out.startswith("---\nfolder_path: "))
        self.assertIn("\nrule_results:\n    - pattern: ", out)


# Folders named like real releases, each with files that satisfy its category's default rules.
RELEASES = {
    "Lanterns.Over.Kestrel.Bay.2022.1080p.BluRay.x264-GRP": ("movie", MOVIE),
    "Harrow.Point.S02E07.720p.HDTV.x264-GRP": ("episode", MOVIE + ["Proof/cover.jpg"]),
    "Northvane-Glass_Cathedral-WEB-2023-GRP": (
        "music", ["00-glass_cathedral.m3u", "00-glass_cathedral.sfv", "00-glass_cathedral.nfo",
                  "01-northvane-spire.mp3", "02-northvane-nave.mp3", "cover.jpg"]),
    "Inkwell.Studio.v3.2.1.Incl.Keygen-GRP": ("app", ["file_id.diz", "inkw321.nfo",
                                                      "inkw321.zip"]),
}


class Detection(ValidateTree):
    """The category comes from the folder's name."""

    def releases(self, under=""):
        return {name: self.folder(os.path.join(under, name), files)
                for name, (_, files) in RELEASES.items()}

    def test_each_folder_gets_its_category(self):
        paths = self.releases()
        for name, (category, _) in RELEASES.items():
            with self.subTest(name=name):
                code, out, err = self.validate(paths[name])
                self.assertEqual((code, err), (0, ""), out)
                self.assertIn(f"  Category:     {category}\n", out)
        # All at once, machine-readable: one report each, in argument order.
        code, out, err = self.validate("--json", *paths.values())
        self.assertEqual((code, err), (0, ""))
        self.assertEqual([(d["folder_path"], d["category"], d["valid"])
                          for d in json_documents(out)],
                         [(paths[n], c, True) for n, (c, _) in RELEASES.items()])

    def test_rules_of_the_detected_category_decide(self):
        movie = self.folder("Brass.Horizon.2020.720p.BluRay.x264-GRP", MOVIE + ["notes.txt"])
        app = self.folder("Keystone.Firewall.v4.1.WinAll-GRP", ["file_id.diz", "a.zip"])
        code, out, err = self.validate(movie, app)
        self.assertEqual((code, err), (1, "2 folders checked: 0 passed, 2 failed\n" + FAILED))
        self.assertIn("  Category:     movie\n", out)
        self.assertIn("Unexpected Files/Directories:\n  ✗ notes.txt\n", out)
        self.assertIn("  Category:     app\n", out)
        self.assertIn("  ✗ *.nfo - found 0 matches, but minimum required is 1\n", out)

    def test_unknown_category_among_releases(self):
        paths = self.releases()
        movie = paths["Lanterns.Over.Kestrel.Bay.2022.1080p.BluRay.x264-GRP"]
        misc = self.folder("Samples", ["a.mkv"])
        warning = f"Warning: {misc} - unknown or unsupported release category\n"
        code, out, err = self.validate(misc, movie)
        self.assertEqual((code, err),
                         (1, warning + HINT + "2 folders checked: 1 passed, 1 failed\n" + FAILED))
        self.assertEqual(out.count("Validating Release:"), 1)
        # Machine-readable output has no document for it; quiet says it in one line.
        code, out, err = self.validate("--json", movie, misc)
        self.assertEqual((code, err), (1, warning + FAILED))
        self.assertEqual([d["category"] for d in json_documents(out)], ["movie"])
        quiet = f"{misc}: unknown or unsupported release category\n"
        code, out, err = self.validate("--json", "-q", misc, movie)
        self.assertEqual((code, err), (1, quiet + FAILED))
        self.assertEqual(len(json_documents(out)), 1)
        self.assertEqual(self.validate("-q", misc, movie), (1, "", quiet + FAILED))
        # The root of the file system has no name at all.
        self.assertEqual(self.validate("/"), (
            1, "", "Warning: / - unknown or unsupported release category\n" + HINT + FAILED))

    def test_trailing_separator_names_the_last_element(self):
        paths = self.releases()
        name = "Harrow.Point.S02E07.720p.HDTV.x264-GRP"
        for arg in (name + "/", name + "//", "./" + name + "/."):
            with self.subTest(arg=arg):
                code, out, err = self.validate("--json", arg)
                self.assertEqual((code, err), (0, ""))
                (doc,) = json_documents(out)
                self.assertEqual((doc["folder_path"], doc["category"]),
                                 (paths[name], "episode"))

    def test_overwrite_is_taken_without_parsing(self):
        misc = self.folder("misc", MOVIE)
        self.assertEqual(self.validate("-q", "--overwrite", "movie", misc), (0, "", ""))
        music = self.folder("Northvane-Glass_Cathedral-WEB-2023-GRP", MOVIE)
        code, out, _ = self.validate("--json", "--overwrite", "movie", music)
        self.assertEqual(code, 0)
        self.assertEqual(json_documents(out)[0]["category"], "movie")
        code, out, _ = self.validate("--overwrite", "series", misc)
        self.assertEqual(code, 1)
        self.assertIn("  Category:     series\n", out)


class Recursive(ValidateTree):
    def folder_paths(self, *args):
        code, out, err = self.validate("--json", "-r", *args)
        return code, [d["folder_path"] for d in json_documents(out)], err

    def test_only_release_folders_in_name_order(self):
        # Byte order puts upper-case names first; a release inside a plain folder is found,
        # plain folders (and the plain root) are passed over without a warning.
        tree = {
            "Northvane-Glass_Cathedral-WEB-2023-GRP": RELEASES[
                "Northvane-Glass_Cathedral-WEB-2023-GRP"][1],
            "Lanterns.Over.Kestrel.Bay.2022.1080p.BluRay.x264-GRP": MOVIE,
            "misc/Harrow.Point.S02E07.720p.HDTV.x264-GRP": MOVIE,
            "misc/notes": ["readme.txt"],
            "ashen.kingdoms.2021.1080p.web.h264-grp": MOVIE,
        }
        for rel, files in tree.items():
            self.folder(os.path.join("Incoming", rel), files)
        code, found, err = self.folder_paths("Incoming")
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(found, [self.path(os.path.join("Incoming", rel)) for rel in [
            "Lanterns.Over.Kestrel.Bay.2022.1080p.BluRay.x264-GRP",
            "Northvane-Glass_Cathedral-WEB-2023-GRP",
            "ashen.kingdoms.2021.1080p.web.h264-grp",
            "misc/Harrow.Point.S02E07.720p.HDTV.x264-GRP",
        ]])
        # Text output: the same folders, each its own report, and nothing else.
        code, out, err = self.validate("-r", "Incoming")
        self.assertEqual((code, err), (0, "4 folders checked: 4 passed, 0 failed\n"))
        self.assertEqual(out.count("Validating Release:"), 4)
        self.assertNotIn("misc\n", out)

    def test_root_first_when_it_is_a_release(self):
        pack = "Harrow.Point.S02.1080p.BluRay.x264-GRP"
        for ep in ("S02E02", "S02E01"):
            self.folder(os.path.join(pack, f"Harrow.Point.{ep}.1080p.BluRay.x264-GRP"), MOVIE)
        code, found, err = self.folder_paths(pack)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(found, [self.path(pack)] + [
            self.path(os.path.join(pack, f"Harrow.Point.{ep}.1080p.BluRay.x264-GRP"))
            for ep in ("S02E01", "S02E02")])
        code, out, _ = self.validate("--json", "-r", pack)
        self.assertEqual([d["category"] for d in json_documents(out)],
                         ["series", "episode", "episode"])
        # The season pack itself holds two sub-folders and nothing else: it passes too.
        self.assertEqual(self.validate("-q", "-r", pack), (0, "", ""))

    def test_failures_and_forced_category(self):
        self.folder("Tree/Brass.Horizon.2020.720p.BluRay.x264-GRP", MOVIE + ["stray.txt"])
        self.folder("Tree/Lanterns.Over.Kestrel.Bay.2022.1080p.BluRay.x264-GRP", MOVIE)
        self.folder("Tree/Samples", ["a.mkv"])
        bad = self.path("Tree/Brass.Horizon.2020.720p.BluRay.x264-GRP")
        self.assertEqual(self.validate("-q", "-r", "Tree"),
                         (1, "", f"{bad}: validation failed\n" + FAILED))
        # A forced category checks the same release folders against other rules; it does
        # not choose them.
        code, out, _ = self.validate("--json", "-r", "--overwrite", "series", "Tree")
        self.assertEqual(code, 1)
        docs = json_documents(out)
        self.assertEqual([(os.path.basename(d["folder_path"]), d["category"]) for d in docs], [
            ("Brass.Horizon.2020.720p.BluRay.x264-GRP", "series"),
            ("Lanterns.Over.Kestrel.Bay.2022.1080p.BluRay.x264-GRP", "series")])


EXAMPLES = [
    ("Broken.Release.2023.720p.HDTV.x264-GRP", "movie", 1),
    ("Clean.Release.2024.1080p.WEB.x264-GRP", "movie", 0),
    ("Harbour.Lights.S01E02.720p.HDTV.x264-GRP", "episode", 0),
    ("Harbour.Lights.S01E03.720p.HDTV.x264-GRP", "episode", 1),
    ("Northern_Echoes-Low_Light-WEB-FLAC-2023-GRP", "music", 1),
    ("Northern_Echoes-Quiet_Tides-WEB-2022-GRP", "music", 0),
    ("The.Quiet.Harbour.2021.1080p.BluRay.x264-GRP", "movie", 0),
    ("Tidy.Notes.v2.4.1-GRP", "app", 0),
    ("Tidy.Notes.v2.5.0-GRP", "app", 1),
]


class Examples(ValidateTree):
    def test_bundled_examples(self):
        for name, category, want in EXAMPLES:
            with self.subTest(name=name):
                folder = os.path.join(SOURCE, "examples", name)
                code, _, err = self.validate("-q", "--overwrite", category, folder)
                self.assertEqual(code, want, err)

    def test_bundled_examples_detected(self):
        # What the README's example run does: every example folder, categories from names.
        examples = os.path.join(SOURCE, "examples")
        code, out, err = self.validate("--json", *sorted(
            os.path.join(examples, name) for name in os.listdir(examples)))
        self.assertEqual((code, err), (1, FAILED))
        self.assertEqual([(os.path.basename(d["folder_path"]), d["category"], d["valid"])
                          for d in json_documents(out)],
                         [(name, category, want == 0) for name, category, want in EXAMPLES])
        code, out, err = self.validate("--json", "-r", examples)
        self.assertEqual([os.path.basename(d["folder_path"]) for d in json_documents(out)],
                         [name for name, _, _ in EXAMPLES])


HELP = """\
Validate scene release folders against category-specific rules.

The command detects the release category from the folder name and validates
the folder contents against the rules defined in the preset configuration file.

When the recursive option (-r) is used, the command will search for valid
release folders in all subdirectories of the specified folder(s).

The --overwrite flag allows you to bypass automatic category detection and
manually specify a category for validation.

Examples:
  # Validate a single folder
  relvet validate /path/to/release

  # Validate multiple folders
  relvet validate /path/to/release1 /path/to/release2

  # Validate recursively
  relvet validate -r /path/to/releases

  # Override category detection
  relvet validate --overwrite app /path/to/release

Usage:
  relvet validate [folder...] [flags]

Flags:
      --cpuprofile string   Write CPU profile to file
  -h, --help                help for validate
      --json                Output results in JSON format
      --jsonl               Output results in JSON Lines format (one compact JSON document per line)
      --overwrite string    Override category detection with specified category (bypasses \
automatic detection)
  -p, --preset string       Path to preset YAML file (default: auto-detect)
  -q, --quiet               Quiet mode - only show errors
  -r, --recursive           Recursively search for release folders in subdirectories
  -v, --verbose             Show detailed validation results for each rule
      --yaml                Output results in YAML format
"""


class CommandLine(ValidateTree):
    def test_help(self):
        self.assertEqual(self.validate("--help"), (0, HELP, ""))
        code, out, _ = run("--help")
        self.assertIn("  validate    Validate scene release folders\n", out)

    def test_framework_errors(self):
        code, out, err = self.validate()
        self.assertEqual((code, out), (1, ""))
        self.assertTrue(err.startswith("Error: requires at least 1 arg(s), only received 0\n"))
        code, _, err = self.validate("-o", "app", ".")
        self.assertEqual(code, 1)
        self.assertTrue(err.startswith("Error: unknown shorthand flag: 'o' in -o\n"))
        code, _, err = self.validate("--json", "--yaml", ".")
        self.assertEqual(code, 1)
        self.assertIn("[json yaml] were all set", err)


if __name__ == "__main__":
    unittest.main()
