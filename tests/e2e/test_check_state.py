"""End-to-end behaviour of `relvet check --state`: what a run read is remembered, unchanged
releases are shown without a read, a share is read again, and content that changed without
any sign of a change fails as possible bit rot."""
import datetime
import json
import os
import signal
import sqlite3
import subprocess
import threading
import time
import unittest
import zlib

from relvet_run import BIN, run
from test_check import FAILED, CheckTree

ROT = "(content changed without modification: possible bit rot)"


def today():
    return datetime.date.today().isoformat()


def flip_in_place(path, at=0):
    """Changes one byte of a file and puts its modification time back: same size, time and
    inode, other content."""
    st = os.stat(path)
    with open(path, "r+b") as f:
        f.seek(at)
        b = f.read(1)
        f.seek(at)
        f.write(bytes([b[0] ^ 0xFF]))
    os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))


class StateTree(CheckTree):
    def setUp(self):
        super().setUp()
        self.state = self.path("state.db")

    def check(self, *args, env=None):
        full = {"HOME": self.home, "TZ": "UTC"}
        full.update(env or {})
        return run("check", "-p", self.preset, *args, cwd=self.root, env=full)

    def remembered(self, *args):
        return self.check("--state", self.state, *args)

    def db(self):
        con = sqlite3.connect(self.state)
        self.addCleanup(con.close)
        return con


class Memory(StateTree):
    def setUp(self):
        super().setUp()
        self.good = self.movie("Good.Movie.2020.1080p.BluRay.x264-GRP")
        self.write(os.path.join(self.good, "Sample", "a-sample.mkv"), b"sample" * 100)
        self.bad = self.movie("Bad.Movie.2020.1080p.BluRay.x264-GRP", bad=("a.r00",))

    def test_unchanged_releases_are_shown_from_the_state_without_a_read(self):
        code, out, _ = self.remembered("-r", "lib")
        self.assertEqual(code, 1)
        self.assertIn(f"✓ {self.good}  movie  sfv 2/2  rules 1/1\n", out)
        # A release that passed is shown from the state; its files are not read (a rotten
        # byte goes unseen), its rules are checked again.
        flip_in_place(os.path.join(self.good, "a.nfo"))
        code, out, err = self.remembered("-r", "--changed", "lib")
        self.assertEqual((code, err), (1, "2 releases checked: 1 passed, 1 failed\n" + FAILED))
        lines = out.splitlines()
        self.assertIn(f"✓ {self.good}  movie  sfv 2/2  rules 1/1  (unchanged; read {today()})",
                      lines)
        # A release that failed last time is always read again.
        self.assertIn(f"✗ {self.bad}  movie  sfv 1/2  rules 1/1", lines)
        os.remove(os.path.join(self.good, "a.nfo"))
        code, out, _ = self.remembered("--changed", self.good)
        self.assertEqual(code, 1)
        self.assertNotIn("unchanged", out)

    def test_rules_are_checked_again_and_a_failure_is_read_again_next_time(self):
        self.assertEqual(self.remembered(self.good)[0], 0)
        with open(self.preset) as f:
            strict = self.write("strict.yaml", f.read().replace("min: 1", "min: 2"))
        code, out, _ = self.check("--state", self.state, "--changed", "-p", strict, self.good)
        self.assertEqual(code, 1)
        self.assertTrue(out.startswith(
            f"✗ {self.good}  movie  sfv 2/2  rules 0/1  (unchanged; read {today()})\n"), out)
        # It failed: the next run reads it whole, whatever the preset says now.
        code, out, _ = self.remembered("--changed", self.good)
        self.assertEqual((code, out), (0, f"✓ {self.good}  movie  sfv 2/2  rules 1/1\n"))

    def test_a_changed_file_is_read_and_noted(self):
        self.assertEqual(self.remembered(self.good)[0], 0)
        nfo = os.path.join(self.good, "a.nfo")
        with open(nfo, "w") as f:
            f.write("a longer nfo")
        code, out, _ = self.remembered("--changed", self.good)
        self.assertEqual((code, out), (0, f"✓ {self.good}  movie  sfv 2/2  rules 1/1\n"
                                          f"    a.nfo (changed since {today()})\n"))

    def test_bit_rot_in_any_file_fails_its_release(self):
        self.assertEqual(self.remembered(self.good)[0], 0)
        for name in ("a.nfo", "a.rar", "Sample/a-sample.mkv"):
            flip_in_place(os.path.join(self.good, name))
        expected = (f"✗ {self.good}  movie  sfv 1/2  rules 1/1\n"
                    f"    ✗ Sample/a-sample.mkv {ROT}\n"
                    f"    ✗ a.nfo {ROT}\n"
                    f"    ✗ a.rar {ROT}\n")
        code, out, _ = self.remembered("--scrub", "100", self.good)
        self.assertEqual((code, out), (1, expected))
        # What the files held when they passed stays the reference: the rot is found again.
        self.assertEqual(self.remembered(self.good)[:2], (1, expected))
        code, out, _ = self.remembered("--json", self.good)
        self.assertEqual(json.loads(out)["state"]["bit_rot"],
                         [os.path.join(self.good, n) for n in
                          ("Sample/a-sample.mkv", "a.nfo", "a.rar")])

    def test_what_the_state_holds(self):
        self.remembered("-r", "lib")
        con = self.db()
        self.assertEqual(con.execute("PRAGMA integrity_check").fetchone()[0], "ok")
        rows = dict(con.execute("SELECT path, passed FROM releases"))
        self.assertEqual(rows, {self.good: 1, self.bad: 0})
        files = [r[0] for r in con.execute(
            "SELECT f.path FROM files f JOIN releases r ON r.id = f.release WHERE r.path = ? "
            "ORDER BY f.path", (self.good,))]
        self.assertEqual(files, ["Sample/a-sample.mkv", "a.nfo", "a.r00", "a.rar", "a.sfv"])
        # Every file's checksum, the SFV file's own included.
        for name in ("a.nfo", "a.sfv", "a.rar", "Sample/a-sample.mkv"):
            with open(os.path.join(self.good, name), "rb") as f:
                data = f.read()
            row = con.execute(
                "SELECT f.crc32, f.size FROM files f JOIN releases r ON r.id = f.release "
                "WHERE r.path = ? AND f.path = ?", (self.good, name)).fetchone()
            self.assertEqual(row, (zlib.crc32(data), len(data)), name)

    def test_only_regular_files_are_read(self):
        # A link that leads nowhere and a pipe are part of the listing, but never read: the
        # check without a state does not read them either.
        os.symlink("nowhere", os.path.join(self.good, "dangling.lnk"))
        os.mkfifo(os.path.join(self.good, "pipe"))
        self.assertEqual(self.check(self.good)[0], 0)
        code, out, err = self.remembered(self.good)
        self.assertEqual((code, out, err), (0, f"✓ {self.good}  movie  sfv 2/2  rules 1/1\n", ""))
        con = sqlite3.connect(self.state)
        files = {r[0] for r in con.execute("SELECT path FROM files")}
        con.close()  # an open reader would hold the file: the next run waits for it
        self.assertEqual(files, {"Sample/a-sample.mkv", "a.nfo", "a.r00", "a.rar", "a.sfv"})
        self.assertIn("(unchanged;", self.remembered("--changed", self.good)[1])

    def test_the_state_file_comes_from_the_environment(self):
        code, _, _ = self.check(self.good, env={"RELVET_STATE": self.state})
        self.assertEqual(code, 0)
        self.assertTrue(os.path.exists(self.state))
        code, out, _ = self.check("--changed", self.good, env={"RELVET_STATE": self.state})
        self.assertIn("(unchanged;", out)

    def test_changed_and_scrub_need_a_state_file(self):
        self.assertEqual(self.check("--changed", self.good),
                         (1, "", "Error: --changed and --scrub need a state file: --state FILE"
                                 " or RELVET_STATE\n"))
        code, _, err = self.remembered("--scrub", "101", self.good)
        self.assertEqual(code, 1)
        self.assertIn('invalid argument "101" for "--scrub" flag', err)


class Nested(StateTree):
    def pack_with_episode(self):
        """A season pack in lib/ holding one episode of one volume."""
        pack = self.path("lib/Harbour.Lights.S01.720p.HDTV.x264-GRP")
        self.write(os.path.join(pack, "a.nfo"), "nfo")
        episode = os.path.join(pack, "Harbour.Lights.S01E01.720p.HDTV.x264-GRP")
        self.write(os.path.join(episode, "a.nfo"), "nfo")
        self.release(episode, {"e.rar": b"e"}, sfv="e.sfv")
        return pack, episode

    def test_a_season_pack_is_unchanged_with_the_releases_in_it(self):
        pack, episode = self.pack_with_episode()
        lines = [f"✓ {pack}  series  rules 1/1", f"✓ {episode}  episode  sfv 1/1  rules 1/1"]
        self.assertEqual(self.remembered("-r", "lib")[:2], (0, "\n".join(lines) + "\n"))
        unchanged = f"  (unchanged; read {today()})"
        self.assertEqual(self.remembered("-r", "--changed", "lib")[:2],
                         (0, "".join(line + unchanged + "\n" for line in lines)))
        # A file of the episode is part of the pack's listing: both are read again.
        flip_in_place(os.path.join(episode, "e.rar"))
        os.utime(os.path.join(episode, "e.rar"))
        code, out, _ = self.remembered("-r", "--changed", "lib")
        self.assertEqual(code, 1)
        self.assertEqual(out.splitlines()[:2], [f"✗ {pack}  series  rules 1/1  releases 0/1",
                                                "    ✗ Harbour.Lights.S01E01.720p.HDTV.x264-GRP"
                                                " (release failed)"])


    def test_a_release_read_in_this_run_is_shown_as_that_read_found_it(self):
        pack, episode = self.pack_with_episode()
        self.assertEqual(self.remembered(pack, episode)[0], 0)
        # The pack changed, so it is read, and with it the episode, whose content rotted
        # although its listing did not: the episode's own line must say what that read found.
        flip_in_place(os.path.join(episode, "e.rar"))
        self.write(os.path.join(pack, "b.txt"), "txt")
        code, out, _ = self.remembered("--changed", pack, episode)
        self.assertEqual(code, 1)
        # The pack, the episode in it, then the episode as the second argument.
        shown = [line for line in out.splitlines() if line.startswith(("✓", "✗"))]
        self.assertEqual(len(shown), 3, out)
        self.assertEqual(shown[2], f"✗ {episode}  episode  sfv 0/1  rules 1/1", out)


    def test_a_pack_whose_episode_failed_earlier_in_the_run_is_read(self):
        pack, episode = self.pack_with_episode()
        self.assertEqual(self.remembered(pack, episode)[0], 0)
        with open(self.preset) as f:
            head, tail = f.read().split("  episode:\n", 1)
        strict = self.write("strict.yaml",
                            head + "  episode:\n" + tail.replace('"*.nfo"', '"*.missing"', 1))
        code, out, _ = self.check("--state", self.state, "--changed", "-p", strict, episode, pack)
        self.assertEqual(code, 1)
        shown = [line for line in out.splitlines() if line.startswith(("✓", "✗"))]
        # The episode fails its rules, shown from the state, and is noted as failed; the pack
        # that holds it, unchanged too, is then read, as its episode failed just now.
        self.assertTrue(shown[0].startswith(f"✗ {episode}  episode  sfv 1/1  rules 0/1  (unchanged"),
                        out)
        self.assertTrue(shown[1].startswith(f"✗ {pack}  series"), out)
        self.assertNotIn("unchanged", shown[1], out)


class LongRun(StateTree):
    def test_every_release_is_shown_from_its_own_listing(self):
        # More releases than are listed ahead of the one shown, a season pack among them.
        movies = [self.movie(f"Movie.{n:03d}.2020.1080p.BluRay.x264-GRP") for n in range(80)]
        self.write(os.path.join(movies[33], "b.txt"), "txt")
        pack = self.path("lib/Movie.040.S01.720p.HDTV.x264-GRP")
        self.write(os.path.join(pack, "a.nfo"), "nfo")
        episode = os.path.join(pack, "Movie.040.S01E01.720p.HDTV.x264-GRP")
        self.write(os.path.join(episode, "a.nfo"), "nfo")
        self.release(episode, {"e.rar": b"e"}, sfv="e.sfv")
        self.assertEqual(self.remembered("-r", "lib")[0], 0)
        with open(os.path.join(movies[70], "a.nfo"), "w") as f:
            f.write("a longer nfo")
        unchanged = f"  (unchanged; read {today()})"
        code, out, _ = self.remembered("-r", "--changed", "lib")
        lines = out.splitlines()
        self.assertEqual(code, 0)
        self.assertEqual(len(lines), 83, out)  # and the note of the one read
        for n, m in enumerate(movies):
            shown = f"✓ {m}  movie  sfv 2/2  rules 1/1" + ("" if n == 70 else unchanged)
            self.assertIn(shown, lines)
        self.assertIn(f"✓ {pack}  series  rules 1/1{unchanged}", lines)
        self.assertIn(f"✓ {episode}  episode  sfv 1/1  rules 1/1{unchanged}", lines)
        # The rules are checked again for each release, in its own folder, with the preset of
        # this run: only one release has the file it now asks for.
        with open(self.preset) as f:
            other = self.write("other.yaml", f.read().replace('"*.nfo"', '"*.txt"'))
        code, out, _ = self.check("--state", self.state, "-r", "--changed", "-p", other, "lib")
        lines = out.splitlines()
        self.assertEqual(code, 1)
        for n, m in enumerate(movies):
            shown = "✓" if n == 33 else "✗"
            self.assertIn(f"{shown} {m}  movie  sfv 2/2  rules {int(n == 33)}/1{unchanged}", lines)


class Scrub(StateTree):
    def test_the_share_read_again_is_the_least_recently_read(self):
        names = [self.movie(f"Movie.{n}.2020.1080p.BluRay.x264-GRP") for n in "ABCD"]
        self.assertEqual(self.remembered("-r", "lib")[0], 0)
        con = self.db()
        for path, at in zip(names, (100, 300, 200, 400)):
            con.execute("UPDATE releases SET full_read_at = ? WHERE path = ?", (at, path))
        con.commit()
        con.close()
        code, out, _ = self.remembered("-r", "--scrub", "50", "lib")
        self.assertEqual(code, 0)
        read = [line.split()[1] for line in out.splitlines() if "unchanged" not in line]
        self.assertEqual(read, [names[0], names[2]])
        # Those two were just read: next the other two are due.
        code, out, _ = self.remembered("-r", "--scrub", "50", "lib")
        read = [line.split()[1] for line in out.splitlines() if "unchanged" not in line]
        self.assertEqual(read, [names[1], names[3]])


class Reliability(StateTree):
    def many(self, count):
        for n in range(count):
            self.movie(f"Movie.{n:03d}.2020.1080p.BluRay.x264-GRP")

    def start(self):
        return subprocess.Popen([BIN, "check", "-p", self.preset, "--state", self.state, "-r",
                                 "lib"], cwd=self.root, env=dict(os.environ, HOME=self.home),
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def saved(self):
        """The releases saved, each with the number of its files; the file must be whole."""
        con = sqlite3.connect(self.state)
        try:
            self.assertEqual(con.execute("PRAGMA integrity_check").fetchone()[0], "ok")
            return dict(con.execute("SELECT r.path, COUNT(f.path) FROM releases r LEFT JOIN"
                                    " files f ON f.release = r.id GROUP BY r.id"))
        finally:
            con.close()

    def log_stamp(self):
        try:
            st = os.stat(self.state + "-wal")
            return st.st_mtime_ns, st.st_size
        except FileNotFoundError:
            return None

    def wait_for_saves(self, p, before):
        """Returns once run p has saved releases (the state's log has grown since before), so
        that it is stopped in the middle however fast or slow this build runs."""
        deadline = time.monotonic() + 60
        while True:
            stamp = self.log_stamp()
            if stamp is not None and stamp != before and stamp[1] > 100_000:
                return
            self.assertIsNone(p.poll(), "the run ended before it was stopped")
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.002)

    def test_a_killed_run_leaves_a_whole_state(self):
        self.many(1000)
        counts = []
        for delay in (0, 0.05, 0.1):
            before = self.log_stamp()
            p = self.start()
            self.wait_for_saves(p, before)
            time.sleep(delay)
            p.send_signal(signal.SIGKILL)
            p.communicate()
            self.assertEqual(p.returncode, -signal.SIGKILL, "the run ended before the kill")
            saved = self.saved()
            # Every release saved has all of its files: nothing is half-written.
            self.assertEqual(set(saved.values()) - {4}, set())
            counts.append(len(saved))
        self.assertTrue(all(0 < n < 1000 for n in counts), counts)
        code, _, err = self.remembered("-r", "lib")
        self.assertEqual((code, err), (0, "1,000 releases checked: 1,000 passed, 0 failed\n"))

    def test_ctrl_c_keeps_what_was_finished(self):
        self.many(1000)
        p = self.start()
        self.wait_for_saves(p, None)
        p.send_signal(signal.SIGINT)
        out = p.communicate()[0].decode()
        self.assertEqual(p.returncode, 128 + signal.SIGINT, "the run ended before Ctrl-C")
        saved = self.saved()
        self.assertTrue(0 < len(saved) < 1000, len(saved))
        shown = {line.split()[1] for line in out.splitlines() if line.startswith("✓")}
        self.assertLessEqual(shown, set(saved))

    def test_a_second_run_waits_for_the_first_then_gives_up(self):
        self.many(2)
        self.assertEqual(self.remembered("-r", "lib")[0], 0)
        holder = sqlite3.connect(self.state, isolation_level=None, check_same_thread=False)
        holder.execute("PRAGMA locking_mode=EXCLUSIVE")
        holder.execute("BEGIN EXCLUSIVE")
        start = time.monotonic()
        code, out, err = self.check("--state", self.state, "-r", "lib",
                                    env={"RELVET_STATE_WAIT": "0.5"})
        waited = time.monotonic() - start
        self.assertEqual((code, out), (1, ""))
        self.assertEqual(err, f"Error: failed to open state file {self.state}: in use by another"
                              " run (waited 0.5 s)\n")
        self.assertGreaterEqual(waited, 0.5)
        # A run that ends within the wait is waited for.
        threading.Timer(0.3, lambda: (holder.execute("COMMIT"), holder.close())).start()
        code, _, _ = self.check("--state", self.state, "-r", "lib", env={"RELVET_STATE_WAIT": "10"})
        self.assertEqual(code, 0)

    def test_two_runs_at_once_share_the_file_in_turn(self):
        self.many(60)
        runs = [subprocess.Popen([BIN, "check", "-p", self.preset, "--state", self.state, "-r",
                                  "lib"], cwd=self.root, env=dict(os.environ, HOME=self.home),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                for _ in range(2)]
        for p in runs:
            _, err = p.communicate(timeout=60)
            self.assertEqual(p.returncode, 0, err)
        con = self.db()
        self.assertEqual(con.execute("PRAGMA integrity_check").fetchone()[0], "ok")
        self.assertEqual(con.execute("SELECT COUNT(*) FROM releases").fetchone()[0], 60)

    def bytes_of(self, name):
        if not os.path.exists(self.path(name)):
            return None
        with open(self.path(name), "rb") as f:
            return f.read()

    def test_a_file_that_is_no_state_is_refused_before_anything_is_shown(self):
        good = self.movie("Good.Movie.2020.1080p.BluRay.x264-GRP")
        other = sqlite3.connect(self.path("other.db"))
        other.execute("CREATE TABLE notes(x)")
        other.commit()
        other.close()
        self.write("text.db", "just some text, long enough to be no database at all" * 3)
        self.assertEqual(self.remembered(good)[0], 0)
        newer = sqlite3.connect(self.state)
        newer.execute("PRAGMA user_version = 99")
        newer.commit()
        newer.close()
        cases = [
            ("other.db", "not a relvet state file"),
            ("text.db", "not a relvet state file"),
            ("state.db", "schema version 99 is newer than this relvet reads (1): update relvet"),
            ("no/such/folder/state.db", None),
        ]
        for name, reason in cases:
            with self.subTest(name):
                before = self.bytes_of(name)
                code, out, err = self.check("--state", self.path(name), "--changed", good)
                self.assertEqual((code, out), (1, ""))
                # A file that is refused is left exactly as it was.
                self.assertEqual(self.bytes_of(name), before)
                prefix = f"Error: failed to open state file {self.path(name)}: "
                self.assertTrue(err.startswith(prefix), err)
                if reason is not None:
                    self.assertEqual(err, prefix + reason + "\n")


if __name__ == "__main__":
    unittest.main()
