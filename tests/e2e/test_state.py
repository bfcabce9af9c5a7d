"""End-to-end behaviour of `relvet state`: what a state file of check --state holds. The files
are written here in the state file's own layout, as a check run leaves them."""
import json
import os
import sqlite3
import unittest

import yaml

from relvet_run import TempTree, run

# The layout of schema version 1, as relvet lays out a new state file.
LAYOUT = """
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE releases(
  id INTEGER PRIMARY KEY,
  host TEXT NOT NULL,
  path TEXT NOT NULL UNIQUE,
  category TEXT NOT NULL,
  passed INTEGER NOT NULL,
  sfv_passed INTEGER, sfv_total INTEGER,
  zip_passed INTEGER, zip_total INTEGER,
  checked_at INTEGER NOT NULL,
  full_read_at INTEGER,
  listing INTEGER NOT NULL,
  parent INTEGER REFERENCES releases(id) ON DELETE CASCADE,
  position INTEGER);
CREATE INDEX releases_parent ON releases(parent);
CREATE TABLE files(
  release INTEGER NOT NULL REFERENCES releases(id) ON DELETE CASCADE,
  path TEXT NOT NULL,
  size INTEGER NOT NULL,
  modified_ns INTEGER NOT NULL,
  inode INTEGER NOT NULL,
  device INTEGER NOT NULL,
  crc32 INTEGER NOT NULL,
  read_at INTEGER NOT NULL,
  passed INTEGER NOT NULL,
  PRIMARY KEY(release, path)) WITHOUT ROWID;
PRAGMA application_id = 1381387348;
PRAGMA user_version = 1;
"""

DEC_01 = 1796094765  # 2026-12-01T03:12:45Z
DEC_14 = 1797249600  # 2026-12-14T12:00:00Z
DEC_15 = 1797336000  # 2026-12-15T12:00:00Z
UTC = {"TZ": "UTC"}
# Nine hours east of UTC: the documents' times must not move with it.
EAST = {"TZ": "XST-9"}


def make_state(path, releases, host="nas"):
    """Writes a state file holding releases: dicts with path and optional fields; "parent"
    names the path of the release that holds it."""
    db = sqlite3.connect(path)
    db.executescript(LAYOUT)
    db.execute("INSERT INTO meta VALUES('host', ?), ('created_at', ?)", (host, str(DEC_01)))
    ids = {}
    for position, r in enumerate(releases):
        sfv = r.get("sfv", (None, None))
        zipped = r.get("zip", (None, None))
        cur = db.execute(
            "INSERT INTO releases(host, path, category, passed, sfv_passed, sfv_total,"
            " zip_passed, zip_total, checked_at, full_read_at, listing, parent, position)"
            " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            (r.get("host", host), r["path"], r.get("category", "movie"),
             int(r.get("passed", True)), sfv[0], sfv[1], zipped[0], zipped[1],
             r.get("checked_at", DEC_14), r.get("full_read_at"), -5,
             ids.get(r.get("parent")), position if "parent" in r else None))
        ids[r["path"]] = cur.lastrowid
        for name in r.get("files", ()):
            db.execute("INSERT INTO files VALUES(?, ?, 1, 1, 1, 1, 1, ?, 1)",
                       (cur.lastrowid, name, DEC_14))
    db.commit()
    db.close()
    return path


def recorded(path):
    """The release paths and the number of file rows left in a state file."""
    db = sqlite3.connect(path)
    paths = [row[0] for row in db.execute("SELECT path FROM releases ORDER BY path")]
    files = db.execute("SELECT count(*) FROM files").fetchone()[0]
    db.close()
    return paths, files


class StateTree(TempTree):
    """A library with releases in every standing a state file can record."""

    def setUp(self):
        super().setUp()
        lib = self.path("lib")
        os.makedirs(lib)
        self.old = os.path.join(lib, "Old.Release-GRP")
        self.bad = os.path.join(lib, "Bad.Release-GRP")
        self.unread = os.path.join(lib, "Unread.Release-GRP")
        self.gone = os.path.join(lib, "Deleted.Pack.S01-GRP")  # its folder is gone
        self.gone_episode = os.path.join(self.gone, "Deleted.Pack.S01E01-GRP")
        self.unmounted = self.path("nas/Far.Release-GRP")  # nas/ itself is missing
        for folder in (self.old, self.bad, self.unread):
            os.makedirs(folder)
        self.state = make_state(self.path("state.db"), [
            {"path": self.old, "full_read_at": DEC_01, "sfv": (8, 8), "files": ["a.rar"]},
            {"path": self.bad, "passed": False, "full_read_at": DEC_15, "zip": (1, 2),
             "checked_at": DEC_14},
            {"path": self.unread, "category": ""},
            {"path": self.gone, "category": "series", "full_read_at": DEC_15,
             "files": ["a.nfo", "b.nfo"]},
            {"path": self.gone_episode, "parent": self.gone, "category": "episode",
             "full_read_at": DEC_15, "files": ["e.rar"]},
            {"path": self.unmounted, "full_read_at": DEC_15},
        ])

    def state_cmd(self, *args, env=None):
        return run("state", *args, env=dict(UTC, **(env or {})))


class Summary(StateTree):
    def test_text_summary(self):
        code, out, err = self.state_cmd(self.state)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out, "\n".join([
            f"State file {self.state}  host nas  schema 1",
            "Releases: 6 (5 passed, 1 failed)",
            f"Oldest full read: 2026-12-01  {self.old}",
            "Failed:",
            f"  ✗ {self.bad}  movie  checked 2026-12-14",
            "Never read in full:",
            f"  {self.unread}",
            "Folder gone:",
            f"  {self.gone}",
            f"  {self.gone_episode}",
            "Unreachable:",
            f"  {self.unmounted}",
        ]) + "\n")
        # Showing changes nothing.
        self.assertEqual(len(recorded(self.state)[0]), 6)

    def test_sections_only_when_something_is_in_them(self):
        state = make_state(self.path("one.db"), [{"path": self.unread}])
        code, out, _ = self.state_cmd(state)
        self.assertEqual((code, out), (0, "\n".join([
            f"State file {state}  host nas  schema 1",
            "Releases: 1 (1 passed, 0 failed)",
            "Never read in full:",
            f"  {self.unread}",
        ]) + "\n"))

    def test_counts_are_grouped_by_thousands(self):
        releases = [{"path": os.path.join(self.unread, f"r{i:04}"), "full_read_at": DEC_15,
                     "passed": i % 1000 != 0} for i in range(1234)]
        for r in releases:
            os.makedirs(r["path"])
        state = make_state(self.path("many.db"), releases)
        code, out, _ = self.state_cmd(state)
        self.assertEqual(code, 0)
        self.assertEqual(out.splitlines()[1], "Releases: 1,234 (1,232 passed, 2 failed)")

    def test_json_and_yaml_document(self):
        want = {
            "state_file": self.state,
            "host": "nas",
            "schema_version": 1,
            "releases": 6,
            "passed": 5,
            "failed": 1,
            "oldest_full_read": {"path": self.old, "read_at": "2026-12-01T03:12:45Z"},
            "failed_releases": [self.bad],
            "never_read_in_full": [self.unread],
            "folder_gone": [self.gone, self.gone_episode],
            "unreachable": [self.unmounted],
        }
        for flag, load in (("--json", json.loads), ("--yaml", yaml.safe_load)):
            with self.subTest(flag):
                code, out, err = self.state_cmd(flag, self.state, env=EAST)
                self.assertEqual((code, err), (0, ""))
                doc = load(out)
                self.assertEqual(doc, want)
                self.assertEqual(list(doc), list(want))

    def test_jsonl_has_one_line_per_release(self):
        code, out, err = self.state_cmd("--jsonl", self.state, env=EAST)
        self.assertEqual((code, err), (0, ""))
        lines = out.splitlines()
        self.assertEqual(len(lines), 6)
        docs = {d["path"]: d for d in map(json.loads, lines)}
        self.assertEqual(docs[self.bad], {
            "host": "nas", "path": self.bad, "category": "movie", "verdict": "failed",
            "sfv": None, "zip": {"passed": 1, "total": 2},
            "checked_at": "2026-12-14T12:00:00Z", "full_read_at": "2026-12-15T12:00:00Z",
            "parent": None, "folder": "present"})
        self.assertEqual(docs[self.old]["sfv"], {"passed": 8, "total": 8})
        self.assertEqual(docs[self.unread]["full_read_at"], None)
        self.assertEqual(docs[self.gone_episode]["parent"], self.gone)
        self.assertEqual(
            {p: d["folder"] for p, d in docs.items() if d["folder"] != "present"},
            {self.gone: "gone", self.gone_episode: "gone", self.unmounted: "unreachable"})

    def test_file_from_the_environment(self):
        code, out, _ = self.state_cmd(env={"RELVET_STATE": self.state})
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith(f"State file {self.state}  host nas"), out)


class ForgetMissing(StateTree):
    def test_forgets_gone_folders_but_not_unreachable_ones(self):
        code, out, err = self.state_cmd("--forget-missing", self.state)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out.splitlines()[:2], [
            "Forgot 2 releases whose folders are gone",
            f"State file {self.state}  host nas  schema 1",
        ])
        self.assertIn("Releases: 4 (3 passed, 1 failed)\n", out)
        self.assertNotIn("Folder gone", out)
        self.assertTrue(out.endswith(f"Unreachable:\n  {self.unmounted}\n"), out)
        # The pack's files and the episode's go with them.
        self.assertEqual(recorded(self.state),
                         (sorted([self.old, self.bad, self.unread, self.unmounted]), 1))

    def test_one_release_and_the_documents(self):
        os.makedirs(self.gone)  # the pack is back; its episode is still gone
        code, out, _ = self.state_cmd("--forget-missing", self.state)
        self.assertEqual(out.splitlines()[0], "Forgot 1 release whose folders are gone")
        code, out, _ = self.state_cmd("--forget-missing", "--json", self.state)
        doc = json.loads(out)
        self.assertEqual((code, doc["forgotten"], doc["folder_gone"], doc["releases"]),
                         (0, [], [], 5))
        # Without the flag there is no such key.
        code, out, _ = self.state_cmd("--json", self.state)
        self.assertNotIn("forgotten", json.loads(out))

    def test_jsonl_lists_what_is_left(self):
        code, out, _ = self.state_cmd("--forget-missing", "--jsonl", self.state)
        self.assertEqual(code, 0)
        self.assertEqual(sorted(json.loads(line)["path"] for line in out.splitlines()),
                         sorted([self.old, self.bad, self.unread, self.unmounted]))


class Refusals(TempTree):
    def test_files_it_does_not_read(self):
        foreign = self.path("foreign.db")
        db = sqlite3.connect(foreign)
        db.execute("CREATE TABLE t(x)")
        db.commit()
        db.close()
        text = self.write("notes.txt", "some notes, nothing else\n")
        newer = self.path("newer.db")
        db = sqlite3.connect(newer)
        db.executescript("CREATE TABLE t(x); PRAGMA application_id = 1381387348;"
                         " PRAGMA user_version = 7;")
        db.close()
        for path, reason in (
            (foreign, "not a relvet state file"),
            (text, "not a relvet state file"),
            (newer, "schema version 7 is newer than this relvet reads (1): update relvet"),
            (self.path("missing.db"), "no such file"),
        ):
            with self.subTest(os.path.basename(path)):
                code, out, err = run("state", path)
                self.assertEqual((code, out, err),
                                 (1, "", f"Error: failed to open state file {path}: {reason}\n"))
        # Never created by looking.
        self.assertFalse(os.path.exists(self.path("missing.db")))

    def test_no_file_given(self):
        env = {k: v for k, v in os.environ.items() if k != "RELVET_STATE"}
        code, out, err = run("state", env=dict(env, RELVET_STATE=""))
        self.assertEqual((code, out), (1, ""))
        self.assertEqual(err, "Error: no state file: give one or set RELVET_STATE\n")

    def test_a_file_in_use_is_waited_for_then_refused(self):
        state = make_state(self.path("state.db"), [])
        holder = sqlite3.connect(state, isolation_level=None)
        holder.execute("PRAGMA locking_mode=EXCLUSIVE")
        holder.execute("BEGIN EXCLUSIVE")
        self.addCleanup(holder.close)
        code, out, err = run("state", state, env={"RELVET_STATE_WAIT": "0.3"})
        self.assertEqual((code, out), (1, ""))
        self.assertEqual(
            err, f"Error: failed to open state file {state}: in use by another run (waited 0.3 s)\n")
        code, _, err = run("state", state, env={"RELVET_STATE_WAIT": "soon"})
        self.assertEqual((code, err),
                         (1, 'Error: invalid RELVET_STATE_WAIT "soon": want a number of seconds\n'))


if __name__ == "__main__":
    unittest.main()
