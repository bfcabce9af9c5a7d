"""End-to-end behaviour of `relvet version` and `relvet update`: exact output and exit status."""
import http.server
import json
import os
import re
import subprocess
import threading
import unittest

import yaml

BIN = os.environ.get("RELVET_BIN", "relvet")
STAMP = os.environ.get("RELVET_STAMP", "")
TOKEN = "ghp_e2e_secret_never_shown_77"

UPDATE_USAGE = (
    "Usage:\n"
    "  relvet update\n"
    "\n"
    "Flags:\n"
    "  -h, --help   help for update\n"
    "      --json   Output update information in JSON format\n"
    "      --yaml   Output update information in YAML format\n"
)
VERSION_USAGE = (
    "Usage:\n"
    "  relvet version\n"
    "\n"
    "Prints the version and build time information for relvet.\n"
)
EXCLUSIVE = ("if any flags in the group [json yaml] are set none of the others can be; "
             "[json yaml] were all set")


def run(*args, env=None):
    full_env = dict(os.environ, NO_COLOR="1")
    full_env.pop("GITHUB_TOKEN", None)
    full_env.update(env or {})
    p = subprocess.run([BIN, *args], env=full_env, capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def stamp():
    """The values the build recorded, read from the generated header."""
    with open(STAMP, encoding="utf-8") as f:
        text = f.read()
    return dict(re.findall(r"(k\w+) =\s*R\"relvet_stamp\((.*?)\)relvet_stamp\"", text))


def expected_identity():
    s = stamp()
    if s["kVersion"]:
        version = s["kVersion"]
    elif s["kModuleVersion"] not in ("", "(devel)"):
        version = s["kModuleVersion"]
    elif s["kRevision"]:
        version = s["kRevision"][:7]
    else:
        version = "dev"
    return version, s["kBuildTime"] or s["kCommitTime"]


class Version(unittest.TestCase):
    def test_text(self):
        version, build_time = expected_identity()
        want = f"relvet version: {version}\n"
        if build_time not in ("", "unknown"):
            want += f"Build Time:    {build_time}\n"
        for args in (["version"], ["version", "extra", "words"]):
            self.assertEqual(run(*args), (0, want, ""), args)

    def test_json_and_yaml(self):
        version, build_time = expected_identity()
        code, out, err = run("version", "--json")
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out, json.dumps({"build_time": build_time, "version": version},
                                         indent=2) + "\n")
        code, out, err = run("version", "--yaml")
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(yaml.safe_load(out), {"build_time": build_time, "version": version})
        self.assertEqual([line.split(":")[0] for line in out.splitlines()],
                         ["---", "build_time", "version"])

    def test_help_and_refusals(self):
        self.assertEqual(run("version", "--help"),
                         (0, "Print version information\n\n" + VERSION_USAGE, ""))
        self.assertEqual(run("version", "--json", "--yaml"),
                         (1, "", f"Error: {EXCLUSIVE}\n{VERSION_USAGE}\n{EXCLUSIVE}\n"))


class FakeService:
    """A release service on 127.0.0.1 that records requests and lists no releases."""

    def __init__(self):
        self.requests = []
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                outer.requests.append((self.path, self.headers.get("Authorization", "")))
                body = b"[]"
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.base = "http://127.0.0.1:%d" % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Update(unittest.TestCase):
    def setUp(self):
        self.service = FakeService()
        self.addCleanup(self.service.close)
        self.env = {"RELVET_UPDATE_API_URL": self.service.base, "GITHUB_TOKEN": TOKEN}

    def test_help(self):
        want = (0, "Update relvet to latest version.\n\n" + UPDATE_USAGE, "")
        self.assertEqual(run("update", "--help"), want)
        self.assertEqual(run("help", "update"), want)

    def test_update_run(self):
        version = stamp()["kVersion"]
        for args in (["update"], ["update", "--json"], ["update", "--yaml", "extra"]):
            code, out, err = run(*args, env=self.env)
            if version == "":
                # Without a version setting nothing is asked of the service.
                msg = "could not parse version: empty version string"
                self.assertEqual(self.service.requests, [])
            else:
                msg = ("latest version for tarnwick/relvet/%s could not be found from github "
                       "repository" % version)
                # An address from the environment never receives the token.
                self.assertEqual(self.service.requests[-1],
                                 ("/repos/tarnwick/relvet/releases?per_page=100", ""))
            self.assertEqual((code, out, err), (1, "", f"Error: {msg}\n{UPDATE_USAGE}\n{msg}\n"),
                             args)
            self.assertNotIn(TOKEN, out + err)

    def test_refusals(self):
        self.assertEqual(run("update", "--json", "--yaml", env=self.env),
                         (1, "", f"Error: {EXCLUSIVE}\n{UPDATE_USAGE}\n{EXCLUSIVE}\n"))
        self.assertEqual(self.service.requests, [])


if __name__ == "__main__":
    unittest.main()
