#!/usr/bin/env python3
"""Compares `relvet zip -q` with the archive testers people would otherwise use, on the same
archives in one run.

Sets: (a) 20 archives each holding one 50 MiB incompressible file, deflated, and the same
stored; (b) one archive of four 250 MB compressible text entries; (c) one archive of 20,000
small entries of 1-4 KiB. The page cache is warmed first; tools run alternately, round after
round; the table shows medians and each tool's ratio to relvet.

Usage: bench/zip_compare.py [--build DIR] [--data DIR] [--rounds N] [--sets dsbc] [--no-build]
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PY_TESTZIP = r"""
import sys, zipfile
bad = 0
for path in sys.argv[1:]:
    with zipfile.ZipFile(path) as z:
        if z.testzip() is not None:
            bad += 1
sys.exit(1 if bad else 0)
"""

WORDS = ("release group sample proof subs video audio track season episode disc night harbour "
         "quiet light northern echo tide archive folder checksum volume stream frame codec "
         "the of and a to in is it that for on with as was by at from this be are").split()


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                    "-DRELVET_BUILD_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target", "relvet"], check=True,
                   stdout=subprocess.DEVNULL)


def text_block(size, seed):
    """Prose-like text from a small vocabulary: compresses about 3:1, like real text."""
    rng = random.Random(seed)
    words, n = [], 0
    while n < size:
        w = rng.choice(WORDS)
        words.append(w)
        n += len(w) + 1
    return " ".join(words).encode()[:size]


def write_entry(z, name, total, block, method):
    """Writes total bytes to name, cycling through block at shifting offsets."""
    info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
    info.compress_type = method
    with z.open(info, "w", force_zip64=total > (1 << 31)) as f:
        left, k = total, 0
        while left:
            start = (k * 7919) % (len(block) // 2)
            chunk = block[start:start + min(left, len(block) // 2)]
            f.write(chunk)
            left -= len(chunk)
            k += 1


def make_archives(folder, count, size, method, block):
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        path = os.path.join(folder, f"a{i:02d}.zip")
        with zipfile.ZipFile(path + ".part", "w", compression=method) as z:
            write_entry(z, f"file{i:02d}.bin", size, block, method)
        os.rename(path + ".part", path)


def make_set(key, folder):
    """Creates the set's archives unless they are there already."""
    if os.path.isdir(folder) and any(n.endswith(".zip") for n in os.listdir(folder)):
        return
    print(f"generating {folder} ...", file=sys.stderr)
    if key in "ds":
        block = os.urandom(100 << 20)
        method = zipfile.ZIP_DEFLATED if key == "d" else zipfile.ZIP_STORED
        make_archives(folder, 20, 50 << 20, method, block)
    elif key == "b":
        os.makedirs(folder, exist_ok=True)
        block = text_block(8 << 20, 1)
        path = os.path.join(folder, "text.zip")
        with zipfile.ZipFile(path + ".part", "w", compression=zipfile.ZIP_DEFLATED) as z:
            for i in range(4):
                write_entry(z, f"text{i}.txt", 250_000_000, block, zipfile.ZIP_DEFLATED)
        os.rename(path + ".part", path)
    elif key == "c":
        os.makedirs(folder, exist_ok=True)
        rng = random.Random(3)
        block = text_block(1 << 20, 2)
        path = os.path.join(folder, "small.zip")
        with zipfile.ZipFile(path + ".part", "w", compression=zipfile.ZIP_DEFLATED) as z:
            for i in range(20000):
                size = rng.randint(1024, 4096)
                start = rng.randrange(len(block) - size)
                z.writestr(f"dir{i // 1000:02d}/file{i:05d}.txt", block[start:start + size])
        os.rename(path + ".part", path)


def tools(build_dir, folder):
    archives = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".zip"))
    relvet = os.path.join(build_dir, "bin", "relvet")
    out = {
        "relvet zip -q": [relvet, "zip", "-q", folder],
        "7zz t": ["7zz", "t", "-bd", "-an", "-ai!" + os.path.join(folder, "*.zip")],
        "unzip -tqq": ["unzip", "-tqq", os.path.join(folder, "*.zip")],
        "python testzip()": [sys.executable, "-c", PY_TESTZIP, *archives],
    }
    return {name: cmd for name, cmd in out.items()
            if shutil.which(cmd[0]) or os.path.exists(cmd[0])}


def time_once(cmd):
    start = time.perf_counter()
    p = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    return time.perf_counter() - start, p.returncode


def bench_set(label, build_dir, folder, rounds):
    runs = tools(build_dir, folder)
    for name, cmd in runs.items():  # warm the page cache and check every tool passes the set
        _, code = time_once(cmd)
        if code != 0:
            print(f"warning: {name} exited with {code}", file=sys.stderr)
    times = {name: [] for name in runs}
    for _ in range(rounds):
        for name, cmd in runs.items():
            times[name].append(time_once(cmd)[0])
    medians = {name: statistics.median(ts) for name, ts in times.items()}
    base = medians["relvet zip -q"]
    peers = [m for name, m in medians.items() if name != "relvet zip -q"]
    print(f"\n{label}: median of {rounds} runs")
    print(f"  {'tool':<18} {'seconds':>9} {'vs relvet':>10}")
    for name, m in medians.items():
        print(f"  {name:<18} {m:9.3f} {m / base:9.2f}x")
    if peers:
        print(f"  relvet / fastest peer: {base / min(peers):.2f}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    ap.add_argument("--data", default="/tmp/relvet-bench")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--sets", default="dsbc", help="d, s: (a) deflated, stored; b; c")
    ap.add_argument("--no-build", action="store_true")
    args = ap.parse_args()
    if not args.no_build:
        build(args.build)
    sets = {"d": ("(a) 20 archives x 50 MiB incompressible, deflated", "zip-a-deflated"),
            "s": ("(a) 20 archives x 50 MiB incompressible, stored", "zip-a-stored"),
            "b": ("(b) 1 archive, 4 x 250 MB text entries, deflated", "zip-b"),
            "c": ("(c) 1 archive, 20,000 entries of 1-4 KiB, deflated", "zip-c")}
    for key in args.sets:
        label, sub = sets[key]
        folder = os.path.join(args.data, sub)
        make_set(key, folder)
        bench_set(label, args.build, folder, args.rounds)


if __name__ == "__main__":
    main()
