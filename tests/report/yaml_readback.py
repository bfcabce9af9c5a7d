#!/usr/bin/env python3
"""Reads the report writers' output back with Python's YAML and JSON parsers.

Every tricky string must come back equal and still a string; the other
values must keep their type. Invalid UTF-8 must come back with one U+FFFD per
bad byte. Usage: yaml_readback.py path/to/report_dump_sample
"""
import json
import subprocess
import sys

import yaml

TRICKY = [
    "plain", "Some.Movie.2019.1080p.BluRay.x264-GRP", "12345678", "01234567", "0", "-12",
    "+12", "0123", "08", "0x1F", "0o17", "0b101", "1_000", "-_1", "0x_", "1:20", "190:20:30.15",
    "99999999999999999999", "1.5", "1.", ".5", "._5", "1e3", "1E-3", "6.02e+23", ".inf",
    "-.Inf", ".NaN", "", " ", "~", "null", "Null", "NULL", "true", "True", "TRUE", "false",
    "yes", "Yes", "YES", "no", "NO", "on", "On", "off", "OFF", "y", "Y", "n", "N", "<<", "=",
    "2001-12-14", "2001-1-2", "2001-13-45", "2001-12-14t21:59:43.10-05:00",
    "2001-12-14T21:59:43Z", "2001-12-14 21:59:43.10 -5", "2002-12-14 2:59:43.10",
    " lead", "trail ", "key: value", "ends:", "a #comment", "a#b", "a:b", "-", "- item", "-foo",
    "---", "...", "...x", "?", "? q", ":x", "#x", ",x", "[x]", "{x}", "&anchor", "*alias",
    "!tag", "|lit", ">fold", "%dir", "@at", "`tick", "'single'", '"double"', "it's: x",
    "line1\nline2", "trailing\n", "\n", "a\tb", "cr\r", "nul\0x", "\x07\x08\x0b\x0c\x1b",
    "\x01\x1f\x7f", "\x85", "a\u2028b\u2029c", "\u009f", "\ufeffbom", "\ufffe",
    "back\\slash", 'q"\\', "<b>Tom & Jerry</b>", "Caf\u00e9 \u65e5\u672c", "nb\u00a0sp",
    "\U0001F3AC film", "\ufffd",
]

# Bytes that are not valid UTF-8, with what Go's encoder turns them into.
INVALID = [
    (b"ok\xffend", "ok\ufffdend"),
    (b"\xe2\x82", "\ufffd\ufffd"),
    (b"\xe2\x82x", "\ufffd\ufffdx"),
    (b"\xc0\xaf", "\ufffd\ufffd"),
    (b"\xe0\x80\xaf", "\ufffd" * 3),
    (b"\xed\xa0\x80", "\ufffd" * 3),
    (b"\xf4\x90\x80\x80", "\ufffd" * 4),
    (b"caf\xe9", "caf\ufffd"),
    (b"\x80 lead", "\ufffd lead"),
    (b"12\xff", "12\ufffd"),
    (b"\xff\n", "\ufffd\n"),
]


def lead_length(byte):
    if byte < 0x80:
        return 1
    if 0xC2 <= byte <= 0xDF:
        return 2
    if 0xE0 <= byte <= 0xEF:
        return 3
    if 0xF0 <= byte <= 0xF4:
        return 4
    return 0


def go_clean(data):
    """One U+FFFD per byte that does not start a valid sequence, like Go."""
    out, i = [], 0
    while i < len(data):
        n = lead_length(data[i])
        try:
            if n == 0:
                raise UnicodeDecodeError("utf-8", data, i, i + 1, "bad lead byte")
            out.append(data[i:i + n].decode("utf-8"))
            i += n
        except UnicodeDecodeError:
            out.append("\ufffd")
            i += 1
    return "".join(out)


def expected_doc(texts):
    doc = {"values": list(texts), "by_key": {}, "records": []}
    for i, s in enumerate(texts):
        doc["by_key"][s] = s
        doc["records"].append({"name": s, "valid": i % 2 == 0, "count": i,
                               "nested": {"text": s, "pair": [s, i]}})
    doc["empty_list"] = []
    doc["empty_map"] = {}
    doc["nothing"] = None
    doc["numbers"] = {"neg": -5, "unsigned_max": 18446744073709551615, "half": 0.5,
                      "two": 2.0, "big": 1e20, "tiny": 1.25e-7}
    doc["list_of_lists"] = [[texts[0], texts[1]], []]
    return doc


def compare(got, want, path, problems):
    """Equal values of the same type, so 1 == True or "1" == 1 cannot slip through."""
    if type(got) is not type(want):
        problems.append(f"{path}: got {got!r} ({type(got).__name__}), "
                        f"want {want!r} ({type(want).__name__})")
    elif isinstance(want, dict):
        if list(got) != list(want):
            problems.append(f"{path}: keys {list(got)!r} != {list(want)!r}")
        for key in want:
            if key in got:
                compare(got[key], want[key], f"{path}.{key!r}", problems)
    elif isinstance(want, list):
        if len(got) != len(want):
            problems.append(f"{path}: length {len(got)} != {len(want)}")
        for i, (g, w) in enumerate(zip(got, want)):
            compare(g, w, f"{path}[{i}]", problems)
    elif got != want:
        problems.append(f"{path}: got {got!r}, want {want!r}")


def run(tool, fmt, raw_strings):
    stdin = "".join(s.hex() + "\n" for s in raw_strings)
    done = subprocess.run([tool, fmt], input=stdin.encode(), capture_output=True, check=True)
    return done.stdout.decode("utf-8")  # must itself be valid UTF-8


def main():
    tool = sys.argv[1]
    raw = [s.encode("utf-8") for s in TRICKY] + [b for b, _ in INVALID]
    texts = TRICKY + [want for _, want in INVALID]
    for data, want in INVALID:
        assert go_clean(data) == want, (data, go_clean(data), want)
    want = expected_doc(texts)
    problems = []

    json_text = run(tool, "json", raw)
    if not json_text.endswith("}\n") or json_text.endswith("\n\n"):
        problems.append("json: document must end with exactly one line feed")
    for ch in "<>&\u2028\u2029":
        if ch in json_text:
            problems.append(f"json: raw {ch!r} not escaped")
    compare(json.loads(json_text), want, "json", problems)

    yaml_text = run(tool, "yaml", raw)
    if yaml_text.startswith("---") or not yaml_text.endswith("\n"):
        problems.append("yaml: leading document marker or missing final line feed")
    if "\t" in yaml_text:
        problems.append("yaml: raw tab in output")
    compare(yaml.safe_load(yaml_text), want, "yaml", problems)

    # Reports written one after another must read back as one document each.
    stream_text = run(tool, "yaml-stream", raw)
    if not stream_text.startswith("---\n"):
        problems.append("yaml stream: document does not start with ---")
    stream = list(yaml.safe_load_all(stream_text))
    if len(stream) != 3:
        problems.append(f"yaml stream: {len(stream)} documents, want 3")
    for i, doc in enumerate(stream):
        compare(doc, want, f"yaml stream[{i}]", problems)

    for p in problems:
        print(p)
    print(f"{len(texts)} strings checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
