#!/usr/bin/env python3
"""Times `relvet validate` over 10,000 small release folders given as arguments.

Each folder is a complete movie release (rar, two volumes, sfv, nfo, Sample with a video), all
checked against the forced category movie with the default preset, so every folder runs all
eight rules and the unexpected-entry check. Text (standard output to a file) and JSON are timed
alternately, round after round; the table shows the median and best wall time.

Usage: bench/validate_bench.py [--build DIR] [--no-build] [--data DIR] [--folders N] [--rounds N]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                    "-DRELVET_BUILD_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target", "relvet"], check=True,
                   stdout=subprocess.DEVNULL)


def make_folders(data, count):
    """Writes count release folders below data (reused when already there)."""
    marker = os.path.join(data, f".complete-{count}")
    names = [f"Bench.Movie.{i:05d}.2020.1080p.BluRay.x264-GRP" for i in range(count)]
    if os.path.exists(marker):
        return names
    shutil.rmtree(data, ignore_errors=True)
    for name in names:
        base = os.path.join(data, name)
        os.makedirs(os.path.join(base, "Sample"))
        stem = name.lower()
        for rel in (f"{stem}.rar", f"{stem}.r00", f"{stem}.r01", f"{stem}.sfv", f"{stem}.nfo",
                    f"Sample/{stem}-sample.mkv"):
            with open(os.path.join(base, rel), "wb") as f:
                f.write(b"x" * 64)
    open(marker, "w").close()
    return names


def time_once(cmd, cwd, env):
    with tempfile.TemporaryFile() as out:
        start = time.perf_counter()
        p = subprocess.run(cmd, cwd=cwd, env=env, stdout=out, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        if p.returncode != 0:
            sys.exit(f"{' '.join(cmd[:4])} ... failed ({p.returncode}): {p.stderr.decode()[:500]}")
        size = out.tell()
    return elapsed, size


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    ap.add_argument("--no-build", action="store_true", help="use the binary already in --build")
    ap.add_argument("--data", default="/tmp/relvet-bench-validate")
    ap.add_argument("--folders", type=int, default=10000)
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()

    if not args.no_build:
        build(args.build)
    binary = os.path.join(args.build, "bin", "relvet")
    names = make_folders(args.data, args.folders)
    home = tempfile.mkdtemp(prefix="relvet-bench-home-")
    env = dict(os.environ, HOME=home)
    env.pop("NO_COLOR", None)
    modes = {"text": [], "json": ["--json"]}
    times = {mode: [] for mode in modes}
    sizes = {}
    try:
        for mode, flags in modes.items():  # warm-up: page cache, default preset file
            time_once([binary, "validate", "--overwrite", "movie", *flags, *names], args.data, env)
        for _ in range(args.rounds):
            for mode, flags in modes.items():
                elapsed, size = time_once(
                    [binary, "validate", "--overwrite", "movie", *flags, *names], args.data, env)
                times[mode].append(elapsed)
                sizes[mode] = size
    finally:
        shutil.rmtree(home, ignore_errors=True)

    print(f"relvet validate, {len(names)} folders as arguments, --overwrite movie, "
          f"{args.rounds} rounds")
    print(f"{'format':<8} {'median s':>9} {'best s':>8} {'folders/s':>10} {'output':>10}")
    for mode in modes:
        med = statistics.median(times[mode])
        print(f"{mode:<8} {med:>9.3f} {min(times[mode]):>8.3f} {len(names) / med:>10.0f} "
              f"{sizes[mode] / 1e6:>8.1f}MB")


if __name__ == "__main__":
    main()
