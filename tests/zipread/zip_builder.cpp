#include "zip_builder.hpp"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace ziptest {

namespace {

void add16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void add32(std::string& s, uint32_t v) {
  add16(s, static_cast<uint16_t>(v));
  add16(s, static_cast<uint16_t>(v >> 16));
}
void add64(std::string& s, uint64_t v) {
  add32(s, static_cast<uint32_t>(v));
  add32(s, static_cast<uint32_t>(v >> 32));
}
uint32_t low32(uint64_t v) { return static_cast<uint32_t>(v); }

struct Written {
  uint64_t offset;  // as recorded
  uint32_t crc;
  uint64_t csize, usize;
};

}  // namespace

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

uint32_t Crc32(std::string_view data) {
  return crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

// The CRC-32 of a fixed-length message is affine in its bits: solve for the last 32 of them
// by Gaussian elimination over GF(2).
std::string WithCrc(std::string data, uint32_t crc) {
  const size_t at = data.size();
  data.append(4, '\0');
  auto crcWith = [&](uint32_t tail) {
    Put32(data, at, tail);
    return Crc32(data);
  };
  const uint32_t base = crcWith(0);
  // Rows: the effect of each tail bit on the CRC, with the tail bit that causes it.
  std::vector<std::pair<uint32_t, uint32_t>> rows;
  for (int bit = 0; bit < 32; ++bit) rows.push_back({crcWith(1u << bit) ^ base, 1u << bit});
  uint32_t want = crc ^ base, tail = 0;
  for (int bit = 31; bit >= 0; --bit) {
    auto pivot = std::find_if(rows.begin(), rows.end(),
                              [&](const auto& r) { return (r.first >> bit & 1) != 0; });
    if (pivot == rows.end()) throw std::runtime_error("no CRC-32 solution");
    const auto row = *pivot;
    rows.erase(pivot);
    for (auto& r : rows) {
      if (r.first >> bit & 1) r = {r.first ^ row.first, r.second ^ row.second};
    }
    if (want >> bit & 1) {
      want ^= row.first;
      tail ^= row.second;
    }
  }
  crcWith(tail);
  return data;
}

namespace {
std::string deflate(std::string_view data, bool finish) {
  auto stream = std::make_unique<isal_zstream>();
  isal_deflate_init(stream.get());
  std::string level(ISAL_DEF_LVL1_DEFAULT, '\0');
  stream->level = 1;
  stream->level_buf = reinterpret_cast<uint8_t*>(level.data());
  stream->level_buf_size = static_cast<uint32_t>(level.size());
  stream->end_of_stream = finish ? 1 : 0;
  stream->flush = finish ? NO_FLUSH : SYNC_FLUSH;
  std::string in(data);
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

std::string Deflate(std::string_view data) { return deflate(data, true); }
std::string DeflateUnfinished(std::string_view data) { return deflate(data, false); }

std::string Noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

std::string Text(size_t n) {
  static constexpr std::string_view line =
      "The quick brown fox jumps over the lazy dog. 0123456789\n";
  std::string s;
  s.reserve(n);
  while (s.size() < n) s.append(line.substr(0, std::min(line.size(), n - s.size())));
  return s;
}

Built Build(const ArchiveSpec& spec) {
  Built b;
  std::string& out = b.bytes;
  out = spec.prefix;
  const uint64_t shift = spec.prefix_in_offsets ? 0 : spec.prefix.size();
  std::vector<Written> written;

  for (const auto& e : spec.entries) {
    std::string body = e.raw ? *e.raw : (e.method == 8 ? Deflate(e.data) : e.data);
    Written w{out.size() - shift, e.crc.value_or(Crc32(e.data)), e.csize.value_or(body.size()),
              e.usize.value_or(e.data.size())};
    const bool desc = e.descriptor != Descriptor::None;
    const uint16_t flags = static_cast<uint16_t>(e.flags | (desc ? 0x8 : 0));
    b.local_offsets.push_back(out.size());

    std::string extra;
    if (e.zip64) {
      add16(extra, 1);
      add16(extra, 16);
      add64(extra, desc ? 0 : w.usize);
      add64(extra, desc ? 0 : w.csize);
    }
    add32(out, 0x04034b50);
    add16(out, e.zip64 ? 45 : 20);
    add16(out, flags);
    add16(out, e.method);
    add32(out, 0);  // time and date
    add32(out, desc ? 0 : w.crc);
    add32(out, e.zip64 ? 0xFFFFFFFF : (desc ? 0 : low32(w.csize)));
    add32(out, e.zip64 ? 0xFFFFFFFF : (desc ? 0 : low32(w.usize)));
    add16(out, static_cast<uint16_t>(e.name.size()));
    add16(out, static_cast<uint16_t>(extra.size()));
    out += e.name;
    out += extra;
    out += body;
    if (desc) {
      if (e.descriptor == Descriptor::WithSignature) add32(out, 0x08074b50);
      add32(out, e.descriptor_crc.value_or(Crc32(e.data)));
      if (e.zip64) {
        add64(out, w.csize);
        add64(out, w.usize);
      } else {
        add32(out, low32(w.csize));
        add32(out, low32(w.usize));
      }
    }
    written.push_back(w);
  }

  b.dir_start = out.size();
  const uint64_t dirStart = out.size() - shift;
  for (size_t i = 0; i < spec.entries.size(); ++i) {
    const auto& e = spec.entries[i];
    const auto& w = written[i];
    const bool desc = e.descriptor != Descriptor::None;
    std::string extra;
    if (e.zip64) {
      add16(extra, 1);
      add16(extra, 24);
      add64(extra, w.usize);
      add64(extra, w.csize);
      add64(extra, w.offset);
    }
    b.central_offsets.push_back(out.size());
    add32(out, 0x02014b50);
    add16(out, e.creator);
    add16(out, e.zip64 ? 45 : 20);
    add16(out, static_cast<uint16_t>(e.flags | (desc ? 0x8 : 0)));
    add16(out, e.method);
    add32(out, 0);
    add32(out, w.crc);
    add32(out, e.zip64 ? 0xFFFFFFFF : low32(w.csize));
    add32(out, e.zip64 ? 0xFFFFFFFF : low32(w.usize));
    add16(out, static_cast<uint16_t>(e.name.size()));
    add16(out, static_cast<uint16_t>(extra.size()));
    add16(out, 0);  // comment
    add16(out, 0);  // disk
    add16(out, 0);  // internal attributes
    add32(out, e.external_attrs);
    add32(out, e.zip64 ? 0xFFFFFFFF : low32(w.offset));
    out += e.name;
    out += extra;
  }
  const uint64_t dirSize = spec.dir_size.value_or(out.size() - b.dir_start);
  const uint64_t dirOffset = spec.dir_offset.value_or(dirStart);
  const uint64_t count = spec.count.value_or(spec.entries.size());

  if (spec.zip64_end) {
    const uint64_t recAt = out.size() - shift;
    add32(out, 0x06064b50);
    add64(out, 44);
    add16(out, 45);
    add16(out, 45);
    add32(out, 0);
    add32(out, 0);
    add64(out, count);
    add64(out, count);
    add64(out, dirSize);
    add64(out, dirOffset);
    add32(out, 0x07064b50);
    add32(out, 0);
    add64(out, recAt);
    add32(out, 1);
  }
  b.end_start = out.size();
  add32(out, 0x06054b50);
  add16(out, 0);
  add16(out, 0);
  const uint16_t count16 = spec.zip64_end ? 0xFFFF : static_cast<uint16_t>(count);
  add16(out, count16);
  add16(out, count16);
  add32(out, spec.zip64_end ? 0xFFFFFFFF : low32(dirSize));
  add32(out, spec.zip64_end ? 0xFFFFFFFF : low32(dirOffset));
  add16(out, spec.comment_len.value_or(static_cast<uint16_t>(spec.comment.size())));
  out += spec.comment;
  return b;
}

}  // namespace ziptest
