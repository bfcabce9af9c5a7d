"""Shell completion scripts and the install step, on the built binary and build tree."""
import os
import select
import shlex
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

from relvet_run import BIN, TempTree, run

BUILD_DIR = os.environ.get("RELVET_BUILD_DIR", "")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")

SHELLS = ["bash", "fish", "zsh"]
# How each shell checks a script without running it.
SYNTAX_CHECK = {"bash": ["bash", "-n"], "zsh": ["zsh", "-n"], "fish": ["fish", "--no-execute"]}
DEFAULT_CATEGORIES = ["app", "audiobook", "book", "comic", "education", "episode", "game",
                      "magazine", "movie", "music", "series"]


def script(shell):
    status, out, err = run("completion", shell)
    if status != 0 or err:
        raise AssertionError("relvet completion %s: %d %s" % (shell, status, err))
    return out


class CompletionScripts(unittest.TestCase):
    def test_each_script_is_valid_for_its_shell(self):
        for shell in SHELLS:
            with self.subTest(shell=shell):
                text = script(shell)
                self.assertIn("__complete", text)  # the call back for --overwrite
                check = SYNTAX_CHECK[shell]
                if shutil.which(check[0]) is None:
                    self.skipTest("%s is not installed" % check[0])
                with tempfile.NamedTemporaryFile("w", suffix="." + shell) as f:
                    f.write(text)
                    f.flush()
                    p = subprocess.run(check + [f.name], capture_output=True, text=True)
                self.assertEqual((p.returncode, p.stderr), (0, ""))

    def test_unknown_shell_is_a_framework_error(self):
        message = 'unknown command "powershell" for "relvet completion"'
        self.assertEqual(run("completion", "powershell"),
                         (1, "", "Error: %s\nRun 'relvet completion --help' for usage.\n%s\n"
                          % (message, message)))

    def test_completion_help_lists_the_shells(self):
        status, out, err = run("completion", "--help")
        self.assertEqual((status, err), (0, ""))
        for shell in SHELLS:
            self.assertIn("\n  %-11s Generate the autocompletion script for %s\n" % (shell, shell),
                          out)
        status, out, err = run("--help")
        self.assertIn("\n  completion  Generate the autocompletion script for the specified shell\n",
                      out)
        self.assertNotIn("__complete", out)


# Sources the script, sets the line as bash would and prints what the function offers.
BASH_DRIVER = r"""
source "$1"
shift
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_relvet
printf '%s\n' "${COMPREPLY[@]}"
"""


class BashCompletion(TempTree):
    def setUp(self):
        super().setUp()
        self.script = self.write("script.bash", script("bash"))
        self.home = self.path("home")
        os.mkdir(self.home)
        self.write("custom.yaml", "schema_version: 1\nrules:\n"
                   "  zeta:\n    deny_unexpected: false\n    rules: []\n"
                   "  mine:\n    deny_unexpected: false\n    rules: []\n")
        os.mkdir(self.path("rel1"))
        self.write("rel2.sfv", "")

    def offered(self, *words, program=BIN):
        """What bash offers for the line "relvet words...", the last word being completed."""
        p = subprocess.run(["bash", "-c", BASH_DRIVER, "driver", self.script, program, *words],
                           cwd=self.root, env=dict(os.environ, HOME=self.home),
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(p.stderr, "")
        return sorted(line for line in p.stdout.split("\n") if line)

    def test_commands_flags_and_values(self):
        validate_flags = ["--cpuprofile", "--help", "--json", "--jsonl", "--overwrite", "--preset",
                          "--quiet", "--recursive", "--verbose", "--yaml"]
        cases = [
            ([""], ["check", "completion", "help", "sfv", "state", "update", "validate",
                    "version", "zip"]),
            (["v"], ["validate", "version"]),
            (["-q", "sf"], ["sfv"]),
            (["completion", ""], ["bash", "fish", "zsh"]),
            (["sfv", "-"], sorted(["--buffer-size", "-b", "--cpuprofile", "--help", "-h",
                                   "--json", "--jsonl", "--quiet", "-q", "--recursive", "-r",
                                   "--verbose",
                                   "-v", "--workers", "-w", "--yaml"])),
            (["validate", "rel1", "--"], validate_flags),
            # Categories of the built-in rules: no preset file in this home yet.
            (["validate", "--overwrite", ""], DEFAULT_CATEGORIES),
            (["validate", "--overwrite", "m"], ["magazine", "movie", "music"]),
            (["validate", "-r", "--overwrite", "=", "m"], ["magazine", "movie", "music"]),
            (["validate", "--overwrite", "="], DEFAULT_CATEGORIES),
            # ... and of the preset named on the line, before or after the flag.
            (["validate", "-p", "custom.yaml", "--overwrite", ""], ["mine", "zeta"]),
            (["validate", "--preset", "=", "custom.yaml", "--overwrite", ""], ["mine", "zeta"]),
            (["validate", "-p", "nosuch.yaml", "--overwrite", ""], []),
            # Folders for validate, files and folders for sfv and zip and file-valued flags.
            (["validate", "rel"], ["rel1"]),
            (["validate", "--preset", "rel"], ["rel1", "rel2.sfv"]),
            (["sfv", "rel"], ["rel1", "rel2.sfv"]),
            (["zip", "-q", "rel"], ["rel1", "rel2.sfv"]),
            (["sfv", "--cpuprofile", "rel"], ["rel1", "rel2.sfv"]),
            (["sfv", "--cpuprofile=rel"], ["rel1", "rel2.sfv"]),
            (["state", "rel"], ["rel1", "rel2.sfv"]),
            (["state", "--f"], ["--forget-missing"]),
            # Values that are not files: nothing offered.
            (["sfv", "-w", ""], []),
            (["sfv", "--", "-"], []),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                self.assertEqual(self.offered(*words), expected)
        # Completing does not create the default preset file.
        self.assertEqual(os.listdir(self.home), [])

    def test_categories_of_the_users_preset_file(self):
        config = os.path.join(self.home, ".config", "relvet")
        os.makedirs(config)
        shutil.copy(self.path("custom.yaml"), os.path.join(config, "presets.yaml"))
        self.assertEqual(self.offered("validate", "--overwrite", ""), ["mine", "zeta"])
        # The program as typed asks for the values, also when typed from the home folder.
        os.mkdir(os.path.join(self.home, "bin"))
        os.symlink(os.path.abspath(BIN), os.path.join(self.home, "bin", "relvet"))
        self.assertEqual(self.offered("validate", "--overwrite", "", program="~/bin/relvet"),
                         ["mine", "zeta"])


@unittest.skipUnless(shutil.which("bash"), "bash is not installed")
class InteractiveBash(TempTree):
    """Tab and Enter pressed in a real interactive bash on a pseudo-terminal."""

    def test_hostile_category_is_inserted_quoted_and_never_run(self):
        self.write("script.bash", script("bash"))
        self.write("hostile.yaml", "schema_version: 1\nrules:\n"
                   "  'movie$(touch${IFS}marker)': {deny_unexpected: false}\n"
                   "  \"x\\nmovie2\": {deny_unexpected: false}\n")
        os.mkdir(self.path("home"))
        env = dict(os.environ, HOME=self.path("home"), TERM="dumb", PS1="$ ", INPUTRC="/dev/null",
                   PATH=os.path.dirname(os.path.abspath(BIN)) + os.pathsep + os.environ["PATH"])
        master, slave = os.openpty()
        shell = subprocess.Popen(["bash", "--norc", "--noprofile", "-i"], cwd=self.root, env=env,
                                 stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
        os.close(slave)
        seen = bytearray()

        def until(mark, timeout=30):
            deadline = time.monotonic() + timeout
            while mark not in seen:
                left = deadline - time.monotonic()
                ready, _, _ = select.select([master], [], [], max(left, 0))
                if not ready:
                    self.fail("no %r in %r" % (mark, bytes(seen)))
                try:
                    seen.extend(os.read(master, 4096))
                except OSError:
                    self.fail("bash ended: %r" % bytes(seen))

        try:
            os.write(master, b"source script.bash; echo READY-$((6*7))\n")
            until(b"READY-42")
            # One candidate starts with "mov": bash completes the word at once; Enter runs it.
            os.write(master, b"relvet validate -p hostile.yaml -r . --overwrite mov\t")
            until(b"IFS")
            os.write(master, b"\n")
            os.write(master, b"echo DONE-$((6*7))\n")
            until(b"DONE-42")
            os.write(master, b"exit\n")
            shell.wait(timeout=30)
        finally:
            if shell.poll() is None:
                shell.kill()
                shell.wait()
            os.close(master)
        self.assertFalse(os.path.exists(self.path("marker")), bytes(seen))
        self.assertIn(b"--overwrite movie\\$\\(touch\\$\\{IFS\\}marker\\)", bytes(seen))


@unittest.skipUnless(shutil.which("fish"), "fish is not installed")
class FishCompletion(TempTree):
    def offered(self, line):
        """What fish offers for the command line, without the descriptions."""
        code = ("function relvet; %s $argv; end; source %s; complete -C %s"
                % (shlex.quote(BIN), shlex.quote(self.script), shlex.quote(line)))
        p = subprocess.run(["fish", "--no-config", "-c", code], cwd=self.root,
                           env=dict(os.environ, HOME=self.home), capture_output=True, text=True,
                           timeout=60)
        self.assertEqual(p.stderr, "")
        return sorted(line.split("\t")[0] for line in p.stdout.split("\n") if line)

    def test_commands_flags_and_values(self):
        self.home = self.path("home")
        os.mkdir(self.home)
        self.script = self.write("script.fish", script("fish"))
        self.write("custom.yaml", "rules:\n  mine:\n    deny_unexpected: false\n")
        os.mkdir(self.path("rel1"))
        self.write("rel2.sfv", "")
        cases = [
            ("relvet v", ["validate", "version"]),
            ("relvet completion ", ["bash", "fish", "zsh"]),
            ("relvet zip --j", ["--json", "--jsonl"]),
            ("relvet validate --overwrite m", ["magazine", "movie", "music"]),
            ("relvet validate --preset custom.yaml --overwrite ", ["mine"]),
            ("relvet validate rel", ["rel1/"]),
            ("relvet sfv rel", ["rel1/", "rel2.sfv"]),
            ("relvet sfv -w ", []),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(self.offered(line), expected)
        # fish keeps its own files in the home folder; relvet writes none.
        self.assertFalse(os.path.exists(os.path.join(self.home, ".config", "relvet")))


@unittest.skipUnless(BUILD_DIR, "RELVET_BUILD_DIR names the build tree")
class Install(unittest.TestCase):
    def test_tagsift_is_built_beside_relvet(self):
        self.assertEqual(os.path.dirname(os.path.abspath(BIN)), os.path.join(BUILD_DIR, "bin"))
        self.assertTrue(os.access(os.path.join(BUILD_DIR, "bin", "tagsift"), os.X_OK))

    def test_install_puts_programs_and_scripts_in_place(self):
        prefix = tempfile.mkdtemp(prefix="relvet-install-")
        self.addCleanup(shutil.rmtree, prefix, True)
        p = subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix],
                           capture_output=True, text=True, timeout=120)
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        for program in ["relvet", "tagsift"]:
            path = os.path.join(prefix, "bin", program)
            self.assertTrue(os.stat(path).st_mode & stat.S_IXUSR, path)
        scripts = {
            "bash": "share/bash-completion/completions/relvet",
            "zsh": "share/zsh/site-functions/_relvet",
            "fish": "share/fish/vendor_completions.d/relvet.fish",
        }
        for shell, rel in scripts.items():
            with self.subTest(shell=shell):
                with open(os.path.join(prefix, rel)) as f:
                    self.assertEqual(f.read(), script(shell))
        # The installed programs run.
        installed = os.path.join(prefix, "bin", "relvet")
        p = subprocess.run([installed, "completion", "bash"], capture_output=True, text=True)
        self.assertEqual((p.returncode, p.stdout), (0, script("bash")))
        p = subprocess.run([os.path.join(prefix, "bin", "tagsift"), "Some.Movie.2019.1080p-GRP"],
                           capture_output=True, text=True)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertIn('"type":"movie"', p.stdout.replace(" ", ""))


if __name__ == "__main__":
    unittest.main()
