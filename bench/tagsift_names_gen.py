#!/usr/bin/env python3
"""Writes release names for comparing the parser's output before and after a change.

The real names of bench/data/release_names.txt come first, then generated ones from a
fixed seed: words of the real names shuffled and joined by mixed separators, long
delimiter runs, brackets at both ends, invalid UTF-8 and other odd bytes. One name a line
(no newline or carriage return inside a name), so the output can be fed to
`tagsift --tags` and the JSON lines compared byte for byte:

    bench/tagsift_names_gen.py > names.txt
    build/bin/tagsift --tags < names.txt > before.jsonl
    # ... change the parser, rebuild ...
    build/bin/tagsift --tags < names.txt | cmp before.jsonl -
"""
import argparse
import random
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
SEPARATORS = [".", "-", "_", " ", "+", ",", ".-.", " - ", "..", "--", "__", "  "]
DELIMS = ".-_ +,~'\"!?&/\\|:;=*#@"
OPENERS = ["[", "(", "{", "[[", "{{", "-={"]
CLOSERS = ["]", ")", "}", "]]", "}}", "}=-"]
ODD = [b"\xff", b"\xfe", b"\xc3", b"\xe2\x80", b"\x80", b"\xc3\xa9", b"\xe2\xad\x90",
       b"\xef\xb8\x8f", b"\xf0\x9f\x8e\xac", b"\x00", b"\t", b"\x1b", b"\xed\xa0\x80"]
EXTRA = ["S01E02", "S1E2", "1x02", "E05", "Part.2", "CD1", "Disc.2", "2019", "1999",
         "2021.03.04", "04.03.2021", "1080p", "720p", "2160p", "x264", "HEVC", "DTS-HD.MA.5.1",
         "AAC2.0", "v1.2.3", "REQ", "REQUEST", "ABCD1234", "site.com", "x64", "MULTi",
         "German", "iNTERNAL", "PROPER", "REPACK", "_INT", ".mkv", ".tar.gz", ".nfo",
         "Vol.3", "Season.1", "Complete", "WEB-DL", "HDR10+", "DDP5.1", "ATV+", "eBook"]


def words(lines):
    out = set()
    for line in lines:
        out.update(w for w in re.split(r"[.\-_ ]+", line) if w)
    return sorted(out)


def generated(rng, vocab):
    kind = rng.random()
    parts = []
    if kind < 0.55:
        # Shuffled words with mixed separators.
        count = rng.randint(1, 14)
        sep = rng.choice(SEPARATORS)
        for k in range(count):
            if k:
                parts.append(sep if rng.random() < 0.8 else rng.choice(SEPARATORS))
            parts.append(rng.choice(vocab) if rng.random() < 0.75 else rng.choice(EXTRA))
        name = "".join(parts)
        if rng.random() < 0.5:
            name += "-" + rng.choice(vocab)
        if rng.random() < 0.2:
            name += rng.choice(EXTRA[30:33])
        data = name.encode()
    elif kind < 0.7:
        # Delimiter runs, alone or around words.
        run = "".join(rng.choice(DELIMS) for _ in range(rng.randint(1, 6)))
        run = run * rng.randint(1, 80)
        word = rng.choice(vocab)
        data = rng.choice([run, run + word, word + run, run + word + run,
                           word + run + rng.choice(EXTRA) + run]).encode()
    elif kind < 0.85:
        # Brackets at either end, nested or unbalanced.
        name = rng.choice(vocab) + "." + rng.choice(EXTRA) + "-" + rng.choice(vocab)
        for _ in range(rng.randint(1, 4)):
            k = rng.randrange(len(OPENERS))
            inner = rng.choice(vocab + EXTRA + ["", " ", "key: value", "REQ", "1A2B3C4D"])
            item = OPENERS[k] + inner + (CLOSERS[k] if rng.random() < 0.8 else "")
            name = item + rng.choice(["", " ", ".", "-"]) + name if rng.random() < 0.5 \
                else name + rng.choice(["", " ", ".", "-"]) + item
        data = name.encode()
    else:
        # Odd bytes spliced into a name.
        base = bytearray("".join(rng.choice(vocab) + rng.choice(SEPARATORS)
                                 for _ in range(rng.randint(1, 8))).encode())
        for _ in range(rng.randint(1, 4)):
            p = rng.randint(0, len(base))
            base[p:p] = rng.choice(ODD)
        data = bytes(base)
    return data.replace(b"\n", b" ").replace(b"\r", b" ")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--count", type=int, default=30000, help="generated names (default 30000)")
    ap.add_argument("--seed", type=int, default=12, help="random seed (default 12)")
    args = ap.parse_args()
    real = (HERE / "data" / "release_names.txt").read_text(encoding="utf-8").splitlines()
    rng = random.Random(args.seed)
    vocab = words(real)
    out = sys.stdout.buffer
    for line in real:
        out.write(line.encode() + b"\n")
    for _ in range(args.count):
        out.write(generated(rng, vocab) + b"\n")


if __name__ == "__main__":
    main()
