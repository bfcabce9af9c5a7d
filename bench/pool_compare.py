#!/usr/bin/env python3
"""Runs of many items, where one worker pool for the whole run counts: relvet against the
tools people would otherwise use, on the same data in one run.

Sets: (c) 1,000 small release folders (five 32 KiB files and an SFV file each), checked with
`sfv -r -q`; (d) 10 archives of one deflated entry of about 18 MB each, tested with `zip`.
The page cache is warmed first; tools run alternately, round after round; the table shows
median wall and CPU seconds and each tool's wall-time ratio to relvet.

Usage: bench/pool_compare.py [--build DIR] [--data DIR] [--rounds N] [--sets cd] [--no-build]
"""
import argparse
import glob
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import time
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                    "-DRELVET_BUILD_BENCH=ON", "-DRELVET_BUILD_TESTS=OFF"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target", "relvet", "readloop"],
                   check=True, stdout=subprocess.DEVNULL)


def make_releases(root, count=1000, files=5, size=32 << 10):
    if os.path.exists(os.path.join(root, "done")):
        return
    rnd = random.Random(1)
    for r in range(count):
        folder = os.path.join(root, f"Release.{r:04d}.1080p.WEB.x264-GRP")
        os.makedirs(folder, exist_ok=True)
        lines = []
        for i in range(files):
            data = rnd.randbytes(size)
            name = f"release.r{i:02d}"
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
            lines.append(f"{name} {zlib.crc32(data):08X}")
        with open(os.path.join(folder, "release.sfv"), "w") as f:
            f.write("\n".join(lines) + "\n")
    open(os.path.join(root, "done"), "w").close()


def make_archives(root, count=10, size=36 << 20):
    if os.path.exists(os.path.join(root, "done")):
        return
    os.makedirs(root, exist_ok=True)
    rnd = random.Random(2)
    for a in range(count):
        # Half noise, half text: about 18 MB once deflated.
        parts = []
        while sum(map(len, parts)) < size:
            parts.append(rnd.randbytes(4096))
            parts.append((b"release notes line %d\n" % len(parts)) * 180)
        data = b"".join(parts)[:size]
        with zipfile.ZipFile(os.path.join(root, f"part{a:02d}.zip"), "w",
                             zipfile.ZIP_DEFLATED) as z:
            z.writestr("payload.bin", data)
    open(os.path.join(root, "done"), "w").close()


def time_once(cmd, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       shell=isinstance(cmd, str))
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, p.returncode


def bench(label, runs, base_name, rounds):
    for name, (cmd, cwd) in runs.items():  # warm the page cache and check every tool works
        if time_once(cmd, cwd)[2] != 0:
            print(f"warning: {name} failed", file=sys.stderr)
    walls = {name: [] for name in runs}
    cpus = {name: [] for name in runs}
    for _ in range(rounds):
        for name, (cmd, cwd) in runs.items():
            wall, cpu, _ = time_once(cmd, cwd)
            walls[name].append(wall)
            cpus[name].append(cpu)
    base = statistics.median(walls[base_name])
    print(f"\n{label}: median of {rounds} runs")
    print(f"  {'tool':<24} {'wall s':>8} {'cpu s':>8} {'vs relvet':>10}")
    for name in runs:
        w = statistics.median(walls[name])
        c = statistics.median(cpus[name])
        print(f"  {name:<24} {w:8.3f} {c:8.3f} {w / base:9.2f}x")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    ap.add_argument("--data", default="/tmp/relvet-bench")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--sets", default="cd")
    ap.add_argument("--no-build", action="store_true")
    args = ap.parse_args()
    if not args.no_build:
        build(args.build)
    relvet = os.path.join(args.build, "bin", "relvet")
    readloop = os.path.join(args.build, "bench", "readloop")
    if "c" in args.sets:
        root = os.path.join(args.data, "releases-1000")
        make_releases(root)
        files = sorted(glob.glob(os.path.join(root, "*", "release.r*")))
        runs = {"relvet sfv -r -q": ([relvet, "sfv", "-r", "-q", root], None),
                "cksfv -q -r": (["cksfv", "-q", "-r"], root),
                "read()+CRC x2": ([readloop, "2", "crc", *files], None)}
        runs = {n: c for n, c in runs.items() if shutil.which(c[0][0]) or os.path.exists(c[0][0])}
        bench("(c) 1,000 releases of five 32 KiB files", runs, "relvet sfv -r -q", args.rounds)
    if "d" in args.sets:
        root = os.path.join(args.data, "archives-10")
        make_archives(root)
        zips = sorted(glob.glob(os.path.join(root, "*.zip")))
        runs = {"relvet zip -q": ([relvet, "zip", "-q", root], None),
                "7zz t": (["7zz", "t", "-bd", os.path.join(root, "*.zip")], None),
                "unzip -tq (each)": (" && ".join(f"unzip -tq '{z}'" for z in zips), None)}
        runs = {n: c for n, c in runs.items()
                if isinstance(c[0], str) or shutil.which(c[0][0]) or os.path.exists(c[0][0])}
        bench("(d) 10 archives of one 18 MB deflated entry", runs, "relvet zip -q", args.rounds)


if __name__ == "__main__":
    main()
