#!/usr/bin/env python3
"""Shows which release names a parser change reads differently.

Collects every name the tests and benches hold: the real names of
bench/data/release_names.txt, the string literals of the parser's tests that look like
release names, and (with --generated N) the generated names of tagsift_names_gen.py. It
runs `tagsift --tags` over them and either writes the dump or compares it with an older
dump or an older binary, printing for each changed name the fields that changed:

    bench/tagsift_dump.py --tagsift build/bin/tagsift --write /tmp/before.jsonl
    # ... change the parser, rebuild ...
    bench/tagsift_dump.py --tagsift build/bin/tagsift --against /tmp/before.jsonl
    bench/tagsift_dump.py --tagsift build/bin/tagsift --before /tmp/tagsift-old

The exit status is 1 when some name changed, so a reading that should change nothing can
be checked with the status alone. --expect FILE lists the names (one a line) the change
means to change; then only the others count against the status.
"""
import argparse
import json
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TEST_DIRS = ["tests/tagsift", "tests/tagsift_build", "tests/tagsift_lexers", "tests/tagsift_names",
             "tests/validate"]
LITERAL = re.compile(rb'"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {b"n": b"\n", b"t": b"\t", b"r": b"\r", b"f": b"\f", b"\\": b"\\", b'"': b'"',
           b"'": b"'", b"0": b"\0"}


def unescape(raw):
    out = bytearray()
    k = 0
    while k < len(raw):
        c = raw[k:k + 1]
        if c != b"\\" or k + 1 == len(raw):
            out += c
            k += 1
            continue
        e = raw[k + 1:k + 2]
        if e in (b"u", b"U"):
            width = 4 if e == b"u" else 8
            out += chr(int(raw[k + 2:k + 2 + width], 16)).encode()
            k += 2 + width
        elif e == b"x":
            m = re.match(rb"[0-9a-fA-F]{1,2}", raw[k + 2:])
            out.append(int(m.group(0), 16) if m else 0)
            k += 2 + (len(m.group(0)) if m else 0)
        else:
            out += ESCAPES.get(e, e)
            k += 2
    return bytes(out)


def looks_like_name(s):
    # Compact tag lists ("Series:S01E02|01|02"), format strings and single words are not names.
    if len(s) < 4 or len(s) > 400 or b"\n" in s or b"\r" in s:
        return False
    if re.match(rb"^[A-Z][A-Za-z]*:", s) and b"|" in s:
        return False
    return re.search(rb"[.\-_ \[\(]", s) is not None and re.search(rb"[A-Za-z0-9]", s) is not None


def test_names():
    seen = set()
    for d in TEST_DIRS:
        for path in sorted((ROOT / d).glob("*.[ch]pp")):
            for m in LITERAL.finditer(path.read_bytes()):
                s = unescape(m.group(1))
                if looks_like_name(s) and s not in seen:
                    seen.add(s)
                    yield "tests", s


def all_names(generated):
    seen = set()
    real = (ROOT / "bench/data/release_names.txt").read_bytes().splitlines()
    sources = [("bench", s) for s in real if s]
    sources += list(test_names())
    if generated:
        out = subprocess.run([sys.executable, str(ROOT / "bench/tagsift_names_gen.py"),
                              "--count", str(generated)], check=True, capture_output=True).stdout
        sources += [("generated", s) for s in out.splitlines()[len(real):]]
    for src, s in sources:
        if s not in seen:
            seen.add(s)
            yield src, s


def dump(binary, names):
    data = b"".join(s + b"\n" for _, s in names)
    out = subprocess.run([binary, "--tags"], input=data, check=True, capture_output=True).stdout
    lines = out.splitlines()
    if len(lines) != len(names):
        sys.exit(f"{binary}: {len(lines)} lines for {len(names)} names")
    return lines


def describe(old, new):
    a, b = json.loads(old), json.loads(new)
    parts = []
    for key in a:
        if key in ("name", "tags") or a[key] == b.get(key):
            continue
        parts.append(f"{key}: {json.dumps(a[key])} -> {json.dumps(b.get(key))}")
    if a.get("tags") != b.get("tags"):
        def compact(tags):
            return " ".join(t[0] + ":" + "|".join(t[1:]) for t in tags if t[0] != "Delim")
        parts.append("tags: " + compact(a["tags"]) + "\n      -> " + compact(b["tags"]))
    return parts


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tagsift", default=str(ROOT / "build/bin/tagsift"), help="the binary to test")
    ap.add_argument("--generated", type=int, default=0, help="add this many generated names")
    ap.add_argument("--write", help="write the dump here and stop")
    ap.add_argument("--against", help="compare with this dump")
    ap.add_argument("--before", help="compare with the output of this older binary")
    ap.add_argument("--expect", help="names the change means to change, one a line")
    ap.add_argument("--names", action="store_true", help="print the names and stop")
    ap.add_argument("--brief", action="store_true", help="one line per changed name")
    args = ap.parse_args()

    names = list(all_names(args.generated))
    if args.names:
        sys.stdout.buffer.write(b"".join(s + b"\n" for _, s in names))
        return 0
    new = dump(args.tagsift, names)
    if args.write:
        Path(args.write).write_bytes(b"".join(line + b"\n" for line in new))
        print(f"{len(new)} names written to {args.write}")
        return 0
    if args.against:
        # By name: names added to the tests since the dump was written have no old line.
        lines = Path(args.against).read_bytes().splitlines()
        stored = {json.loads(line)["name"]: line for line in lines}
        old = [stored.get(json.loads(line)["name"], line) for line in new]
        added = sum(1 for line in new if json.loads(line)["name"] not in stored)
        if added:
            print(f"{added} names are not in {args.against}")
    elif args.before:
        old = dump(args.before, names)
    else:
        ap.error("one of --write, --against and --before is needed")
    expected = set()
    if args.expect:
        expected = set(Path(args.expect).read_bytes().splitlines())
    counts = {}
    unexpected = 0
    for (src, name), a, b in zip(names, old, new):
        if a == b:
            continue
        counts[src] = counts.get(src, 0) + 1
        mark = ""
        if args.expect and name not in expected:
            unexpected += 1
            mark = "  [unexpected]"
        shown = name.decode("utf-8", "backslashreplace")
        parts = describe(a, b)
        if args.brief:
            print(f"{shown}{mark}: " + "; ".join(p for p in parts if not p.startswith("tags:")))
        else:
            print(f"{shown}{mark}")
            for p in parts:
                print("    " + p)
    total = sum(counts.values())
    by = ", ".join(f"{src} {counts.get(src, 0)}" for src in ("bench", "tests", "generated"))
    print(f"{total} of {len(names)} names changed ({by})")
    if args.expect:
        print(f"{unexpected} not among the expected")
        return 1 if unexpected else 0
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main())
