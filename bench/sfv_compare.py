#!/usr/bin/env python3
"""Compares `relvet sfv -q` with the tools people would otherwise use, on the same data in one run.

Sets: (a) 40 files of 100 MiB, (b) 3000 files of 64 KiB. The page cache is warmed first; tools
run alternately, round after round; the table shows medians and each tool's ratio to relvet.

Usage: bench/sfv_compare.py [--build DIR] [--data DIR] [--rounds N] [--sets ab]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PY_LOOP = r"""
import sys, zlib
for path in sys.argv[1:]:
    crc = 0
    with open(path, 'rb', buffering=0) as f:
        while True:
            b = f.read(65536)
            if not b:
                break
            crc = zlib.crc32(b, crc)
"""


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                    "-DRELVET_BUILD_BENCH=ON", "-DRELVET_BUILD_TESTS=OFF"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target", "relvet", "readloop",
                    "crc_bench"], check=True, stdout=subprocess.DEVNULL)


def make_set(folder, count, size):
    """Writes count files of size bytes and an SFV listing them (reused when present)."""
    sfv = os.path.join(folder, "set.sfv")
    if os.path.exists(sfv):
        return
    os.makedirs(folder, exist_ok=True)
    block = os.urandom(1 << 20)
    lines = []
    for i in range(count):
        name = f"file{i:05d}.bin"
        crc = 0
        with open(os.path.join(folder, name), "wb") as f:
            left, k = size, 0
            while left:
                chunk = (k.to_bytes(8, "little") + block)[: min(left, 1 << 20)]
                f.write(chunk)
                crc = zlib.crc32(chunk, crc)
                left -= len(chunk)
                k += 1
        lines.append(f"{name} {crc:08x}")
    with open(sfv, "w") as f:
        f.write("\n".join(lines) + "\n")


def files_of(folder):
    return sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".bin"))


def tools(build_dir, folder):
    files = files_of(folder)
    listfile = os.path.join(folder, "..", os.path.basename(folder) + ".list")
    with open(listfile, "w") as f:
        f.write("\n".join(os.path.basename(p) for p in files) + "\n")
    sfv = os.path.join(folder, "set.sfv")
    relvet = os.path.join(build_dir, "bin", "relvet")
    readloop = os.path.join(build_dir, "bench", "readloop")
    out = {
        "relvet sfv -q": ([relvet, "sfv", "-q", folder], None),
        "rhash -c": (["rhash", "-c", sfv], folder),
        "cksfv -f": (["cksfv", "-q", "-f", sfv], folder),
        "7zz h -scrcCRC32": (["7zz", "h", "-scrcCRC32", "@" + os.path.abspath(listfile)], folder),
        "python zlib.crc32": ([sys.executable, "-c", PY_LOOP, *files], None),
        "read() x2 (no CRC)": ([readloop, "2", "nocrc", *files], None),
        "read()+CRC x2": ([readloop, "2", "crc", *files], None),
    }
    return {name: cmd for name, cmd in out.items() if shutil.which(cmd[0][0]) or os.path.exists(cmd[0][0])}


def time_once(cmd, cwd):
    start = time.perf_counter()
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    return elapsed, p.returncode


def bench_set(label, build_dir, folder, rounds):
    runs = tools(build_dir, folder)
    for cmd, cwd in runs.values():  # warm the page cache and check every tool works
        _, code = time_once(cmd, cwd)
        if code != 0 and cmd[0] != runs["cksfv -f"][0][0]:
            print(f"warning: {' '.join(cmd[:3])} exited with {code}", file=sys.stderr)
    times = {name: [] for name in runs}
    for _ in range(rounds):
        for name, (cmd, cwd) in runs.items():
            times[name].append(time_once(cmd, cwd)[0])
    base = statistics.median(times["relvet sfv -q"])
    print(f"\n{label}: median of {rounds} runs")
    print(f"  {'tool':<22} {'seconds':>9} {'vs relvet':>10}")
    for name, ts in times.items():
        m = statistics.median(ts)
        print(f"  {name:<22} {m:9.3f} {m / base:9.2f}x")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    ap.add_argument("--data", default="/tmp/relvet-bench")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--sets", default="ab")
    ap.add_argument("--no-build", action="store_true")
    args = ap.parse_args()
    if not args.no_build:
        build(args.build)
    sets = {"a": ("(a) 40 files of 100 MiB", 40, 100 << 20),
            "b": ("(b) 3000 files of 64 KiB", 3000, 64 << 10)}
    for key in args.sets:
        label, count, size = sets[key]
        folder = os.path.join(args.data, "sfv-" + key)
        make_set(folder, count, size)
        bench_set(label, args.build, folder, args.rounds)
    crc_bench = os.path.join(args.build, "bench", "crc_bench")
    if os.path.exists(crc_bench):  # absent when --no-build points at a partial build
        print("\nCRC routine alone:")
        subprocess.run([crc_bench, "--benchmark_min_time=0.2"])


if __name__ == "__main__":
    main()
