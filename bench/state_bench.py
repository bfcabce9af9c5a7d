#!/usr/bin/env python3
"""Times `relvet check --state` against `relvet check -r` without a state and against a `find`
walk of the same tree, and checks that a scrub finds flipped bytes.

Over N small movie releases (rar and two volumes listed by an SFV file, nfo, Sample with a
video; 10,000 by default) it runs, alternately, round after round:
  check      relvet check -r TREE                      (no state: every byte read)
  state      relvet check -r --state F TREE            (every byte read, the state updated)
  changed    relvet check -r --state F --changed TREE  (nothing changed: no byte read)
  find       find TREE -printf '%s %T@ %i\\n'          (a walk that looks at every file)
and prints medians with the ratios the targets speak of: state/check (at most 1.10),
changed/check (at most 0.05), changed/find (at most 2). Then the state file's size per file,
and the scrub: one byte of --flip files (not SFV files) is changed with the modification time put back, and
`--scrub 100` must report exactly those files as possible bit rot (the bytes are put back
afterwards).

With --cold the page cache is emptied before each timed run (root only), as on an archive too
large to stay cached: then check reads from the disk and the ratios are those of a real archive.

Usage: bench/state_bench.py [--build DIR] [--no-build] [--data DIR] [--folders N]
                            [--volume-size BYTES] [--rounds N] [--flip N] [--cold]
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from check_bench import ROOT, build, make_tree, time_once

ROT = "(content changed without modification: possible bit rot)"


def all_files(tree):
    out = []
    for dirpath, _, names in os.walk(tree):
        out.extend(os.path.join(dirpath, n) for n in names)
    return sorted(out)


def flip(path):
    st = os.stat(path)
    with open(path, "r+b") as f:
        b = f.read(1)
        f.seek(0)
        f.write(bytes([b[0] ^ 0xFF]))
    os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))


def drop_caches():
    subprocess.run(["sync"], check=True)
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


def run_scrub(binary, state, tree, env):
    p = subprocess.run([binary, "check", "-r", "--state", state, "--scrub", "100", tree],
                       env=env, capture_output=True)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    ap.add_argument("--no-build", action="store_true", help="use the binary already in --build")
    ap.add_argument("--data", default="/tmp/relvet-bench-state")
    ap.add_argument("--folders", type=int, default=10000)
    ap.add_argument("--volume-size", type=int, default=None,
                    help="bytes per volume (default: about 768, the volume's name 16 times)")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--flip", type=int, default=100)
    ap.add_argument("--cold", action="store_true",
                    help="empty the page cache before each timed run (root only), as on an "
                         "archive too large to stay cached")
    args = ap.parse_args()

    if not args.no_build:
        build(args.build)
    binary = os.path.join(args.build, "bin", "relvet")
    tree = make_tree(args.data, args.folders, args.volume_size)
    work = tempfile.mkdtemp(prefix="relvet-bench-state-")
    env = dict(os.environ, HOME=work, NO_COLOR="1")
    full_state = os.path.join(work, "full.state")
    changed_state = os.path.join(work, "changed.state")
    commands = {
        "check": [binary, "check", "-r", tree],
        "state": [binary, "check", "-r", "--state", full_state, tree],
        "changed": [binary, "check", "-r", "--state", changed_state, "--changed", tree],
        "find": ["find", tree, "-printf", "%s %T@ %i\\n"],
    }
    times = {name: [] for name in commands}
    try:
        # Warm-up: page cache, default preset, and a state that knows every release.
        time_once(commands["check"], env)
        time_once([binary, "check", "-r", "--state", changed_state, tree], env)
        time_once(commands["state"], env)
        for _ in range(args.rounds):
            for name, cmd in commands.items():
                if args.cold:
                    drop_caches()
                times[name].append(time_once(cmd, env))
        load = os.getloadavg()[0]
        files = all_files(tree)
        state_bytes = sum(os.path.getsize(changed_state + s) for s in ("", "-wal")
                          if os.path.exists(changed_state + s))

        # The scrub: exactly the flipped files, and nothing else.
        # SFV files are left alone: a damaged SFV file also fails the entries it now misreads,
        # which the check reports beside the rot, as it should.
        data_files = [f for f in files if not f.endswith(".sfv")]
        flipped = random.Random(1).sample(data_files, min(args.flip, len(data_files)))
        for path in flipped:
            flip(path)
        try:
            code, out = run_scrub(binary, changed_state, tree, env)
        finally:
            for path in flipped:
                flip(path)
        rot, other = [], []
        release = None
        for line in out.splitlines():
            if line.startswith(("✓ ", "✗ ")):
                release = line.split()[1]
            elif line.strip().startswith("✗ "):
                item = line.strip()[2:]
                (rot if item.endswith(ROT) else other).append(
                    os.path.join(release, item[: -len(ROT) - 1]))
        # The reference CRCs stay: a scrub of the repaired tree passes again.
        code_after, _ = run_scrub(binary, changed_state, tree, env)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    cache = "page cache emptied before each run" if args.cold else "page cache warm"
    print(f"relvet check over {args.folders} releases ({len(files)} files, volumes of "
          f"{args.volume_size or 768} bytes), {args.rounds} rounds, {cache}, load {load:.2f}")
    print(f"{'run':<10} {'median s':>9} {'best s':>8}")
    med = {name: statistics.median(t) for name, t in times.items()}
    for name in commands:
        print(f"{name:<10} {med[name]:>9.3f} {min(times[name]):>8.3f}")
    print(f"state / check:   {med['state'] / med['check']:.3f}  (target at most 1.10)")
    print(f"changed / check: {med['changed'] / med['check']:.3f}  (target at most 0.05)")
    print(f"changed / find:  {med['changed'] / med['find']:.3f}  (target at most 2)")
    print(f"state file: {state_bytes} bytes, {state_bytes / len(files):.0f} bytes per file "
          "(target at most 300)")
    exact = sorted(rot) == sorted(flipped) and not other
    print(f"scrub 100 after {len(flipped)} flipped files: exit {code}, {len(rot)} reported as "
          f"possible bit rot, {len(other)} other failures: {'exact' if exact else 'NOT EXACT'}; "
          f"after the bytes were put back: exit {code_after}")
    if not exact or code_after != 0:
        sys.exit(1)


if __name__ == "__main__":
    main()
