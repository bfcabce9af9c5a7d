#!/usr/bin/env python3
"""Peak memory and time of `relvet zip -q` on one archive of very many tiny entries, at
several worker counts. The archive (1,000,000 stored entries of 1-8 bytes by default) is
written byte by byte, which takes seconds where Python's zipfile would take minutes.

Usage: bench/zip_many_entries.py [--relvet BIN ...] [--entries N] [--workers 1,32]
                                 [--data DIR]
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_archive(path, count):
    local, central = bytearray(), bytearray()
    for i in range(count):
        name = b"d%03d/f%07d.txt" % (i // 10000, i)
        data = b"%d" % i
        crc = zlib.crc32(data)
        fields = struct.pack("<HHIIIIHH", 0, 0, 0, crc, len(data), len(data), len(name), 0)
        central += struct.pack("<IHH", 0x02014B50, 0x0314, 20) + fields
        central += struct.pack("<HHHII", 0, 0, 0, 0o100644 << 16, len(local)) + name
        local += struct.pack("<IH", 0x04034B50, 20) + fields + name + data
    # The entry count needs ZIP64 records past 65,535.
    dir_at, dir_len = len(local), len(central)
    end64_at = dir_at + dir_len
    end64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, dir_len,
                        dir_at)
    locator = struct.pack("<IIQI", 0x07064B50, 0, end64_at, 1)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    with open(path + ".part", "wb") as f:
        f.write(local)
        f.write(central)
        f.write(end64 + locator + end)
    os.rename(path + ".part", path)


def measure(relvet, folder, workers):
    """(seconds, peak RSS in MB, exit status) of one run under /usr/bin/time."""
    p = subprocess.run(["/usr/bin/time", "-f", "%e %M", relvet, "zip", "-q", "-w", str(workers),
                        folder], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    seconds, kb = re.findall(r"^([\d.]+) (\d+)$", p.stderr, re.M)[-1]
    return float(seconds), int(kb) / 1024, p.returncode


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--relvet", action="append",
                    help="binaries to compare (default: build/bin/relvet)")
    ap.add_argument("--entries", type=int, default=1_000_000)
    ap.add_argument("--workers", default="1,32")
    ap.add_argument("--data", default="/tmp/relvet-bench")
    args = ap.parse_args()
    binaries = args.relvet or [os.path.join(ROOT, "build", "bin", "relvet")]
    folder = os.path.join(args.data, f"zip-many-{args.entries}")
    path = os.path.join(folder, "many.zip")
    if not os.path.exists(path):
        print(f"generating {path} ...", file=sys.stderr)
        os.makedirs(folder, exist_ok=True)
        write_archive(path, args.entries)
    print(f"{args.entries:,} entries, {os.path.getsize(path) / 1e6:.0f} MB archive")
    print(f"  {'binary':<40} {'-w':>4} {'seconds':>8} {'peak MB':>8}")
    for relvet in binaries:
        for w in (int(x) for x in args.workers.split(",")):
            seconds, mb, code = measure(relvet, folder, w)
            note = "" if code == 0 else f"  (exit {code})"
            print(f"  {relvet:<40} {w:>4} {seconds:8.2f} {mb:8.0f}{note}")


if __name__ == "__main__":
    main()
