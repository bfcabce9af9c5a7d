/*
 * Builds ZIP archives in memory, sound or deliberately inconsistent, along with the data that
 * fills them. Build writes the local entries first, then the central directory and the end
 * records, and wherever the spec gives an override it is written in place of the computed value.
 * It also returns the real position of each record, so a finished archive can be patched in place
 * with the Put functions. Numbers are written low byte first, as ZIP requires. The data generators
 * depend on their arguments alone, so a test can call them again to get the bytes it expects.
 */
#include "zip_builder.hpp"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace ziptest {

namespace {

void Add16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
// The low half goes first, so 0x04034b50 is written as the bytes 50 4B 03 04.
void Add32(std::string& s, uint32_t v) {
  Add16(s, static_cast<uint16_t>(v));
  Add16(s, static_cast<uint16_t>(v >> 16));
}
void Add64(std::string& s, uint64_t v) {
  Add32(s, static_cast<uint32_t>(v));
  Add32(s, static_cast<uint32_t>(v >> 32));
}
// Drops the upper half without any check: 1 << 40 becomes 0. Values that large need the Zip64
// fields.
uint32_t Low32(uint64_t v) { return static_cast<uint32_t>(v); }

// Values fixed while the local entry is written and used again for its central record, so the two
// passes agree.
struct Written {
  uint64_t Offset;  // as recorded
  uint32_t Crc;
  uint64_t Csize, Usize;
};

}  // namespace

// Overwrites bytes that already exist and never lengthens the string, so at + 1 must be inside it.
void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, static_cast<uint16_t>(v));
  Put16(s, at + 2, static_cast<uint16_t>(v >> 16));
}
void Put64(std::string& s, size_t at, uint64_t v) {
  Put32(s, at, static_cast<uint32_t>(v));
  Put32(s, at + 4, static_cast<uint32_t>(v >> 32));
}

// ISA-L inverts the value on the way in and out, so the starting value is 0, and empty data gives
// 0.
uint32_t Crc32(std::string_view data) {
  return crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

// The CRC-32 of a fixed-length message is affine in its bits: solve for the last 32 of them
// by Gaussian elimination over GF(2).
std::string WithCrc(std::string data, uint32_t crc) {
  const size_t at = data.size();
  data.append(4, '\0');
  // Writes the tail into data itself, so the last call decides which tail the result carries.
  auto crcWith = [&](uint32_t tail) {
    Put32(data, at, tail);
    return Crc32(data);
  };
  const uint32_t base = crcWith(0);
  // Rows: the effect of each tail bit on the CRC, with the tail bit that causes it.
  std::vector<std::pair<uint32_t, uint32_t>> rows;
  for (int bit = 0; bit < 32; ++bit) rows.push_back({crcWith(1u << bit) ^ base, 1u << bit});
  // At each step the CRC-32 for tail, XORed with want, equals the target. Once want reaches 0,
  // tail is the answer.
  uint32_t want = crc ^ base, tail = 0;
  for (int bit = 31; bit >= 0; --bit) {
    auto pivot = std::find_if(rows.begin(), rows.end(),
                              [&](const auto& r) { return (r.first >> bit & 1) != 0; });
    if (pivot == rows.end()) throw std::runtime_error("no CRC-32 solution");
    const auto row = *pivot;
    rows.erase(pivot);
    // Clearing this bit from the rows that are left keeps later steps from disturbing bits already
    // settled.
    for (auto& r : rows) {
      if (r.first >> bit & 1) r = {r.first ^ row.first, r.second ^ row.second};
    }
    if (want >> bit & 1) {
      want ^= row.first;
      tail ^= row.second;
    }
  }
  // Puts the solved tail back, as the trial calls left another one in data.
  crcWith(tail);
  return data;
}

namespace {
// Without finish, the sync flush writes out all the input but no final block, so the stream holds
// all the data and still has no end.
std::string Deflate(std::string_view data, bool finish) {
  auto stream = std::make_unique<isal_zstream>();
  isal_deflate_init(stream.get());
  std::string level(ISAL_DEF_LVL1_DEFAULT, '\0');
  stream->level = 1;
  stream->level_buf = reinterpret_cast<uint8_t*>(level.data());
  stream->level_buf_size = static_cast<uint32_t>(level.size());
  stream->end_of_stream = finish ? 1 : 0;
  stream->flush = finish ? NO_FLUSH : SYNC_FLUSH;
  std::string in(data);
  // The output must fit in a single call, even for noise that does not shrink: 4000 bytes of input
  // get 7024 bytes of room.
  std::string out(data.size() + data.size() / 2 + 1024, '\0');
  stream->next_in = reinterpret_cast<uint8_t*>(in.data());
  stream->avail_in = static_cast<uint32_t>(in.size());
  stream->next_out = reinterpret_cast<uint8_t*>(out.data());
  stream->avail_out = static_cast<uint32_t>(out.size());
  if (isal_deflate(stream.get()) != COMP_OK || stream->avail_in != 0 ||
      (finish && stream->internal_state.state != ZSTATE_END)) {
    throw std::runtime_error("deflate failed");
  }
  out.resize(stream->total_out);
  return out;
}
}  // namespace

std::string Deflate(std::string_view data) { return Deflate(data, true); }
std::string DeflateUnfinished(std::string_view data) { return Deflate(data, false); }

std::string Noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  // Xorshift never leaves zero once there; the added 1 gives seed 0 a usable start.
  uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// The line is 56 bytes long and the last copy is cut to fit: 100 bytes are one full line and 44
// bytes of the next.
std::string Text(size_t n) {
  static constexpr std::string_view kLine =
      "The quick brown fox jumps over the lazy dog. 0123456789\n";
  std::string s;
  s.reserve(n);
  while (s.size() < n) s.append(kLine.substr(0, std::min(kLine.size(), n - s.size())));
  return s;
}

Built Build(const ArchiveSpec& spec) {
  Built b;
  std::string& out = b.Bytes;
  out = spec.Prefix;
  // Subtracted from real positions to get recorded ones. With a 100-byte prefix left out of the
  // offsets, the first entry lies at 100 and is recorded at 0.
  const uint64_t shift = spec.PrefixInOffsets ? 0 : spec.Prefix.size();
  std::vector<Written> written;

  for (const auto& e : spec.Entries) {
    // Raw is written as it is, whatever the method. Methods other than 8 get Data unchanged.
    std::string body = e.Raw ? *e.Raw : (e.Method == 8 ? Deflate(e.Data) : e.Data);
    Written w{out.size() - shift, e.Crc.value_or(Crc32(e.Data)), e.Csize.value_or(body.size()),
              e.Usize.value_or(e.Data.size())};
    const bool desc = e.Descriptor != Descriptor::None;
    const uint16_t flags = static_cast<uint16_t>(e.Flags | (desc ? 0x8 : 0));
    b.LocalOffsets.push_back(out.size());

    std::string extra;
    if (e.Zip64) {
      Add16(extra, 1);
      Add16(extra, 16);
      // The uncompressed size comes first here, the reverse of the 32-bit header fields.
      Add64(extra, desc ? 0 : w.Usize);
      Add64(extra, desc ? 0 : w.Csize);
    }
    Add32(out, 0x04034b50);
    Add16(out, e.Zip64 ? 45 : 20);
    Add16(out, e.LocalFlags.value_or(flags));
    Add16(out, e.Method);
    Add32(out, 0);  // time and date
    Add32(out, desc ? 0 : w.Crc);
    Add32(out, e.Zip64 ? 0xFFFFFFFF : (desc ? 0 : Low32(w.Csize)));
    Add32(out, e.Zip64 ? 0xFFFFFFFF : (desc ? 0 : Low32(w.Usize)));
    Add16(out, static_cast<uint16_t>(e.Name.size()));
    Add16(out, static_cast<uint16_t>(extra.size()));
    out += e.Name;
    out += extra;
    out += body;
    if (desc) {
      if (e.Descriptor == Descriptor::WithSignature) Add32(out, 0x08074b50);
      // Falls back to the CRC-32 of Data and not to w.Crc, so overriding the directory value
      // leaves the descriptor right.
      Add32(out, e.DescriptorCrc.value_or(Crc32(e.Data)));
      if (e.Zip64) {
        Add64(out, w.Csize);
        Add64(out, w.Usize);
      } else {
        Add32(out, Low32(w.Csize));
        Add32(out, Low32(w.Usize));
      }
    }
    // No record counts these bytes; the next header simply starts after them.
    out += e.After;
    written.push_back(w);
  }

  b.DirStart = out.size();
  const uint64_t dirStart = out.size() - shift;
  for (size_t i = 0; i < spec.Entries.size(); ++i) {
    const auto& e = spec.Entries[i];
    const auto& w = written[i];
    const bool desc = e.Descriptor != Descriptor::None;
    std::string extra;
    if (e.Zip64) {
      Add16(extra, 1);
      Add16(extra, 24);
      Add64(extra, w.Usize);
      Add64(extra, w.Csize);
      Add64(extra, w.Offset);
    }
    b.CentralOffsets.push_back(out.size());
    Add32(out, 0x02014b50);
    Add16(out, e.Creator);
    Add16(out, e.Zip64 ? 45 : 20);
    Add16(out, static_cast<uint16_t>(e.Flags | (desc ? 0x8 : 0)));
    Add16(out, e.Method);
    Add32(out, 0);
    Add32(out, w.Crc);
    Add32(out, e.Zip64 ? 0xFFFFFFFF : Low32(w.Csize));
    Add32(out, e.Zip64 ? 0xFFFFFFFF : Low32(w.Usize));
    Add16(out, static_cast<uint16_t>(e.Name.size()));
    Add16(out, static_cast<uint16_t>(extra.size()));
    Add16(out, 0);  // comment
    Add16(out, 0);  // disk
    Add16(out, 0);  // internal attributes
    Add32(out, e.ExternalAttrs);
    Add32(out, e.Zip64 ? 0xFFFFFFFF : Low32(w.Offset));
    out += e.Name;
    out += extra;
  }
  const uint64_t dirSize = spec.DirSize.value_or(out.size() - b.DirStart);
  const uint64_t dirOffset = spec.DirOffset.value_or(dirStart);
  const uint64_t count = spec.Count.value_or(spec.Entries.size());

  if (spec.Zip64End) {
    const uint64_t recAt = out.size() - shift;
    Add32(out, 0x06064b50);
    // Counts what follows this field: 2 + 2 + 4 + 4 and four 8-byte values make 44.
    Add64(out, 44);
    Add16(out, 45);
    Add16(out, 45);
    Add32(out, 0);
    Add32(out, 0);
    Add64(out, count);
    Add64(out, count);
    Add64(out, dirSize);
    Add64(out, dirOffset);
    Add32(out, 0x07064b50);
    Add32(out, 0);
    Add64(out, recAt);
    Add32(out, 1);
  }
  b.EndStart = out.size();
  Add32(out, 0x06054b50);
  Add16(out, 0);
  Add16(out, 0);
  // With a Zip64 end record, the fields here hold all ones to send the reader to the 64-bit
  // values.
  const uint16_t count16 = spec.Zip64End ? 0xFFFF : static_cast<uint16_t>(count);
  Add16(out, count16);
  Add16(out, count16);
  Add32(out, spec.Zip64End ? 0xFFFFFFFF : Low32(dirSize));
  Add32(out, spec.Zip64End ? 0xFFFFFFFF : Low32(dirOffset));
  Add16(out, spec.CommentLen.value_or(static_cast<uint16_t>(spec.Comment.size())));
  out += spec.Comment;
  return b;
}

}  // namespace ziptest
