"""Archives for the zip tests, made here: with Python's zipfile where it can, byte by byte where
it cannot (other methods, encryption, recorded fields that lie)."""
import io
import os
import struct
import warnings
import zipfile
import zlib

TEXT = b"The quick brown fox jumps over the lazy dog. 0123456789\n" * 2000


def noise(n, seed=1):
    out, x = bytearray(n), seed * 2654435761 % 2**32 or 1
    for i in range(n):
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        out[i] = x & 0xFF
    return bytes(out)


def made_with_zipfile(entries, **kwargs):
    """entries: (name, data, compress_type) tuples; a name ending in "/" is a folder."""
    buf = io.BytesIO()
    with warnings.catch_warnings(), zipfile.ZipFile(buf, "w", **kwargs) as z:
        warnings.simplefilter("ignore")  # same-name entries are wanted here
        for name, data, method in entries:
            if name.endswith("/"):
                z.writestr(zipfile.ZipInfo(name), b"")
            else:
                z.writestr(name, data, compress_type=method)
    return buf.getvalue()


class _Unseekable(io.RawIOBase):
    def __init__(self):
        self.buf = io.BytesIO()

    def writable(self):
        return True

    def write(self, b):
        return self.buf.write(b)


def with_descriptors(entries):
    """Written to a stream that cannot seek, so every entry gets a data descriptor."""
    sink = _Unseekable()
    with zipfile.ZipFile(sink, "w", compression=zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            with z.open(name, "w") as f:
                f.write(data)
    return sink.buf.getvalue()


def zip64(entries):
    """Every record in its ZIP64 form: extra fields, end record and locator."""
    saved = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    zipfile.ZIP64_LIMIT = zipfile.ZIP_FILECOUNT_LIMIT = 0
    try:
        return made_with_zipfile(entries)
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = saved


def data_offset(archive, index):
    """Where the data of the index-th entry starts."""
    info = zipfile.ZipFile(io.BytesIO(archive)).infolist()[index]
    at = info.header_offset
    name_len, extra_len = struct.unpack_from("<HH", archive, at + 26)
    return at + 30 + name_len + extra_len, info.compress_size


def flip(archive, index, where=0.5):
    """One byte of the index-th entry's data changed."""
    start, size = data_offset(archive, index)
    at = start + int(size * where)
    return archive[:at] + bytes([archive[at] ^ 0x55]) + archive[at + 1:]


def crafted(entries):
    """entries: dicts with name (text or raw bytes), payload (the bytes stored), method, flags,
    crc, usize, creator ("version made by") and attrs (external attributes)."""
    local, central = bytearray(), bytearray()
    for e in entries:
        name = e["name"] if isinstance(e["name"], bytes) else e["name"].encode()
        payload = e["payload"]
        fields = (e.get("flags", 0), e.get("method", 0), 0, e["crc"], len(payload), e["usize"],
                  len(name), 0)
        central += struct.pack("<IHH", 0x02014B50, e.get("creator", 0x0314), 20)
        central += struct.pack("<HHIIIIHH", *fields)
        central += struct.pack("<HHHII", 0, 0, 0, e.get("attrs", 0o100644 << 16), len(local))
        central += name
        local += struct.pack("<IH", 0x04034B50, 20) + struct.pack("<HHIIIIHH", *fields)
        local += name + payload
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                      len(local), 0)
    return bytes(local + central + end)


def raw_deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def overlap_bomb(records, size):
    """One deflated stream of size zero bytes, and records central-directory records that
    all point at its one local header."""
    data = bytes(size)
    comp, crc = raw_deflate(data), zlib.crc32(data)
    local = struct.pack("<IHHHIIIIHH", 0x04034B50, 20, 0, 8, 0, crc, len(comp), size, 1, 0)
    local += b"0" + comp
    central = bytearray()
    for i in range(records):
        name = b"%d" % i
        central += struct.pack("<IHHHHIIIIHHHHHII", 0x02014B50, 0x0314, 20, 0, 8, 0, crc,
                               len(comp), size, len(name), 0, 0, 0, 0, 0o100644 << 16, 0) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, records, records, len(central), len(local),
                      0)
    return bytes(local + central + end)


def _crc_step(crc, byte):
    return ~zlib.crc32(bytes([byte]), ~crc & 0xFFFFFFFF) & 0xFFFFFFFF


def zipcrypto(data, password, crc):
    """Traditional PKWARE encryption: 12-byte header (last byte checks the password), then data."""
    keys = [0x12345678, 0x23456789, 0x34567890]

    def update(b):
        keys[0] = _crc_step(keys[0], b)
        keys[1] = ((keys[1] + (keys[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        keys[2] = _crc_step(keys[2], keys[1] >> 24)

    for b in password:
        update(b)
    out = bytearray()
    for b in bytes(range(11)) + bytes([crc >> 24]) + data:
        t = (keys[2] | 2) & 0xFFFF
        out.append(b ^ (((t * (t ^ 1)) >> 8) & 0xFF))
        update(b)
    return bytes(out)


def encrypted(name, data, password):
    crc = zlib.crc32(data)
    return crafted([{"name": name, "payload": zipcrypto(data, password, crc), "flags": 1,
                     "crc": crc, "usize": len(data)}])


def claims_too_many_entries():
    """Only end records: a ZIP64 record claiming 2^32 entries in a directory of 2^32 * 46
    bytes at offset 0, which the file cannot hold."""
    count, size = 1 << 32, (1 << 32) * 46
    end64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, size, 0)
    locator = struct.pack("<IIQI", 0x07064B50, 0, 0, 1)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    return end64 + locator + end


def directory_past_the_end():
    """A classic end record placing a 1000-byte directory a megabyte past the end."""
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 3, 3, 1000, 1 << 20, 0)


STORED, DEFLATED, BZIP2 = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED, zipfile.ZIP_BZIP2


def cut_release():
    """An app release archive holding a stored setup.zip, cut short past setup.zip's own end
    record: (bytes, where setup.zip starts). What is in front of it is the damaged outer
    archive."""
    inner = made_with_zipfile([("setup.exe", noise(30000, 3), DEFLATED)])
    outer = made_with_zipfile([("FILE_ID.DIZ", b"Some.App.v1.0-GRP\n", STORED),
                               ("setup.zip", inner, STORED),
                               ("manual.pdf", noise(20000, 4), DEFLATED)])
    start, size = data_offset(outer, 1)
    return outer[:start + size + 5000], start


def joined():
    """A corrupt archive with an intact one appended: (bytes, length of the corrupt one)."""
    broken = flip(made_with_zipfile([("a.bin", noise(4000, 5), STORED)]), 0)
    return broken + made_with_zipfile([("b.txt", TEXT, DEFLATED)]), len(broken)


def folder_marked(creator, attrs):
    """A good entry, and one holding data with a wrong CRC-32 whose attributes alone mark it
    as a folder."""
    data = noise(50000, 6)
    good = b"Some.Movie.2024-GRP\n"
    return crafted([
        {"name": "movie.nfo", "payload": good, "crc": zlib.crc32(good), "usize": len(good)},
        {"name": "movie.mkv", "payload": data, "crc": zlib.crc32(data) ^ 1, "usize": len(data),
         "creator": creator, "attrs": attrs},
    ])


def split_part():
    """An archive whose end record says it is part 2 of a split archive."""
    archive = bytearray(made_with_zipfile([("a.txt", b"part", STORED)]))
    struct.pack_into("<HH", archive, len(archive) - 22 + 4, 1, 1)
    return bytes(archive)


def corpus():
    """name -> archive bytes, one per case the zip tests care about."""
    good = made_with_zipfile([("docs/", b"", STORED), ("docs/readme.txt", TEXT, DEFLATED),
                              ("noise.bin", noise(5000), STORED)])
    stored = made_with_zipfile([("a.bin", noise(4000, 2), STORED)])
    deflated = made_with_zipfile([("a.txt", TEXT, DEFLATED)])
    same_good = made_with_zipfile([("a.txt", b"same", STORED), ("a.txt", b"same", STORED)])
    return {
        "good.zip": good,
        "stored-flipped.zip": flip(stored, 0),
        "deflated-flipped.zip": flip(deflated, 0),
        "truncated.zip": good[: len(good) // 2],
        "text.zip": b"This is a text file, not an archive.\n",
        "empty.zip": made_with_zipfile([]),
        "folders-only.zip": made_with_zipfile([("a/", b"", STORED), ("a/b/", b"", STORED)]),
        "bzip2.zip": made_with_zipfile([("a.txt", TEXT, BZIP2)]),
        "zip64.zip": zip64([("a.txt", TEXT, DEFLATED), ("b.bin", noise(3000), STORED)]),
        "descriptor.zip": with_descriptors([("a.txt", TEXT), ("b.bin", noise(3000))]),
        "same-name.zip": same_good,
        "same-name-second-bad.zip": flip(same_good, 1),
        "encrypted.zip": encrypted("secret.txt", TEXT[:1000], b"pw"),
        "too-many-entries.zip": claims_too_many_entries(),
        "directory-past-end.zip": directory_past_the_end(),
        "crc-zero.zip": crafted([{"name": "a.txt", "payload": b"hello", "crc": 0, "usize": 5}]),
        "crc-zero-empty.zip": crafted([{"name": "e.txt", "payload": b"", "crc": 0, "usize": 0}]),
        "encrypted-flag-only.zip": crafted([{"name": "a.txt", "payload": b"hello", "flags": 1,
                                             "crc": zlib.crc32(b"hello"), "usize": 5}]),
        "aes.zip": crafted([{"name": "a.txt", "payload": noise(48), "method": 99, "flags": 1,
                             "crc": 0, "usize": 20}]),
        "overlap.zip": overlap_bomb(3, 4096),
        "cut-release.zip": cut_release()[0],
        "joined.zip": joined()[0],
        "folder-attribute.zip": folder_marked(0x0014, 0x10),
        "folder-mode.zip": folder_marked(0x0314, 0o040755 << 16),
        "split-part.zip": split_part(),
    }


def write_corpus(folder):
    os.makedirs(folder, exist_ok=True)
    paths = {}
    for name, data in corpus().items():
        paths[name] = os.path.join(folder, name)
        with open(paths[name], "wb") as f:
            f.write(data)
    return paths
