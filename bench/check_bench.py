#!/usr/bin/env python3
"""Times `relvet check -r` against `relvet sfv -r` + `relvet validate -r` run separately, over
1,000 small release folders in one tree.

Each folder is a complete movie release (rar and two volumes listed by an SFV file, nfo, Sample
with a video), found by its name, so check runs the rules, the SFV file, the volume sets and
the unlisted-file check of every release. The three commands run alternately, round after
round, with standard output to a file; the table shows medians and best times, and the ratio of
check to the two others together (the target is at most 1.2).

Usage: bench/check_bench.py [--build DIR] [--no-build] [--data DIR] [--folders N] [--rounds N]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                    "-DRELVET_BUILD_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target", "relvet"], check=True,
                   stdout=subprocess.DEVNULL)


def make_tree(data, count, volume_size=None):
    """Writes count release folders below data/releases (reused when already there); each
    volume is volume_size bytes, or its own name 16 times."""
    tree = os.path.join(data, "releases")
    marker = os.path.join(data, f".complete-{count}" + (f"-{volume_size}" if volume_size else ""))
    if os.path.exists(marker):
        return tree
    shutil.rmtree(data, ignore_errors=True)
    for i in range(count):
        name = f"Bench.Movie.{i:05d}.2020.1080p.BluRay.x264-GRP"
        base = os.path.join(tree, name)
        os.makedirs(os.path.join(base, "Sample"))
        stem = name.lower()
        lines = []
        for ext in ("rar", "r00", "r01"):
            seed = f"{stem}.{ext}".encode()
            data_ = seed * 16 if not volume_size else (seed * (volume_size // len(seed) + 1))[
                :volume_size]
            with open(os.path.join(base, f"{stem}.{ext}"), "wb") as f:
                f.write(data_)
            lines.append(f"{stem}.{ext} {zlib.crc32(data_):08x}")
        with open(os.path.join(base, f"{stem}.sfv"), "w") as f:
            f.write("\n".join(lines) + "\n")
        for rel in (f"{stem}.nfo", f"Sample/{stem}-sample.mkv"):
            with open(os.path.join(base, rel), "wb") as f:
                f.write(b"x" * 64)
    open(marker, "w").close()
    return tree


def time_once(cmd, env):
    with tempfile.TemporaryFile() as out:
        start = time.perf_counter()
        p = subprocess.run(cmd, env=env, stdout=out, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        if p.returncode != 0:
            sys.exit(f"{' '.join(cmd[:4])} ... failed ({p.returncode}): {p.stderr.decode()[:500]}")
    return elapsed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    ap.add_argument("--no-build", action="store_true", help="use the binary already in --build")
    ap.add_argument("--data", default="/tmp/relvet-bench-check")
    ap.add_argument("--folders", type=int, default=1000)
    ap.add_argument("--rounds", type=int, default=7)
    args = ap.parse_args()

    if not args.no_build:
        build(args.build)
    binary = os.path.join(args.build, "bin", "relvet")
    tree = make_tree(args.data, args.folders)
    home = tempfile.mkdtemp(prefix="relvet-bench-home-")
    env = dict(os.environ, HOME=home)
    env.pop("NO_COLOR", None)
    commands = {name: [binary, name, "-r", tree] for name in ("check", "sfv", "validate")}
    times = {name: [] for name in commands}
    try:
        for cmd in commands.values():  # warm-up: page cache, default preset file
            time_once(cmd, env)
        for _ in range(args.rounds):
            for name, cmd in commands.items():
                times[name].append(time_once(cmd, env))
    finally:
        shutil.rmtree(home, ignore_errors=True)

    print(f"relvet -r over {args.folders} releases, {args.rounds} rounds, "
          f"load {os.getloadavg()[0]:.2f}")
    print(f"{'command':<10} {'median s':>9} {'best s':>8}")
    for name in commands:
        print(f"{name:<10} {statistics.median(times[name]):>9.3f} {min(times[name]):>8.3f}")
    separate = statistics.median(times["sfv"]) + statistics.median(times["validate"])
    print(f"check / (sfv + validate): {statistics.median(times['check']) / separate:.2f}")


if __name__ == "__main__":
    main()
