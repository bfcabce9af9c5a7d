#include "zipread/directory.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "zipread/errors.hpp"
#include "zipread/le.hpp"

namespace relvet::zipread {

namespace {

constexpr uint32_t EndSig = 0x06054b50, End64Sig = 0x06064b50, LocatorSig = 0x07064b50,
                   CentralSig = 0x02014b50;
constexpr size_t EndLen = 22, End64Len = 56, LocatorLen = 20, CentralLen = 46;
constexpr size_t MaxCommentLen = 0xFFFF;
constexpr uint16_t Zip64ExtraTag = 0x0001;

std::unexpected<Error> formatError() { return fail(std::string(ErrFormat)); }

struct EndRecord {
  uint64_t entries, size, offset;
  uint64_t at;  // where the record (ZIP64 one when present) starts
  bool zip64;
};

// Searches backwards so a trailing comment of any legal length is skipped. A signature that
// happens to sit inside a comment is passed over when its comment length would run past the
// end of the file.
Result<EndRecord> findEndRecord(const File& file) {
  const uint64_t size = file.Size();
  if (size < EndLen) return formatError();
  const size_t tailLen = static_cast<size_t>(std::min<uint64_t>(size, EndLen + MaxCommentLen));
  const uint64_t tailStart = size - tailLen;
  std::vector<uint8_t> tail(tailLen);
  if (auto ok = file.ReadExact(tailStart, tail); !ok) return std::unexpected(ok.error());

  for (size_t i = tailLen - EndLen + 1; i-- > 0;) {
    const uint8_t* rec = tail.data() + i;
    if (le::U32(rec) != EndSig) continue;
    if (i + EndLen + le::U16(rec + 20) > tailLen) continue;
    return EndRecord{le::U16(rec + 10), le::U32(rec + 12), le::U32(rec + 16), tailStart + i,
                     false};
  }
  return formatError();
}

// Replaces the saturated classic fields with the ZIP64 record's when a locator precedes the
// classic record. Without a locator the classic values stand.
Status applyZip64(const File& file, EndRecord& end) {
  if (end.at < LocatorLen) return {};
  std::array<uint8_t, LocatorLen> loc{};
  const uint64_t locAt = end.at - LocatorLen;
  if (auto ok = file.ReadExact(locAt, loc); !ok) return std::unexpected(ok.error());
  if (le::U32(loc.data()) != LocatorSig) return {};

  const uint64_t recAt = le::U64(loc.data() + 8);
  if (recAt > locAt || locAt - recAt < End64Len) return formatError();
  std::array<uint8_t, End64Len> rec{};
  if (auto ok = file.ReadExact(recAt, rec); !ok) return std::unexpected(ok.error());
  if (le::U32(rec.data()) != End64Sig) return formatError();

  end.entries = le::U64(rec.data() + 32);
  end.size = le::U64(rec.data() + 40);
  end.offset = le::U64(rec.data() + 48);
  end.at = recAt;
  end.zip64 = true;
  return {};
}

// Walks [begin, end) of the file through a window, so memory stays bounded by the largest
// single header however large the directory claims to be.
class Cursor {
 public:
  Cursor(const File& file, uint64_t begin, uint64_t end) : file_(file), pos_(begin), end_(end) {}

  uint64_t Remaining() const { return end_ - pos_; }

  // n bytes at the current position; "not a valid zip file" when they would pass the end.
  Result<const uint8_t*> Peek(size_t n) {
    if (n > Remaining()) return formatError();
    if (pos_ < winStart_ || pos_ + n > winStart_ + winLen_) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(std::max(n, WindowLen),
                                                                 Remaining()));
      if (window_.size() < want) window_.resize(want);
      if (auto ok = file_.ReadExact(pos_, std::span(window_.data(), want)); !ok) {
        return std::unexpected(ok.error());
      }
      winStart_ = pos_;
      winLen_ = want;
    }
    return window_.data() + (pos_ - winStart_);
  }

  void Skip(size_t n) { pos_ += n; }

 private:
  static constexpr size_t WindowLen = 64 * 1024;
  const File& file_;
  uint64_t pos_, end_;
  std::vector<uint8_t> window_;
  uint64_t winStart_ = 0;
  size_t winLen_ = 0;
};

// ZIP64 extra field: the 64-bit values follow in this order, each present only when its
// 32-bit field is saturated.
Status applyZip64Extra(const uint8_t* extra, size_t len, bool needUSize, bool needCSize,
                       bool needOffset, Entry& e) {
  while (len >= 4) {
    const uint16_t tag = le::U16(extra);
    const size_t fieldLen = le::U16(extra + 2);
    extra += 4;
    len -= 4;
    if (fieldLen > len) break;
    if (tag == Zip64ExtraTag) {
      const uint8_t* f = extra;
      size_t left = fieldLen;
      auto take = [&](uint64_t& out) {
        if (left < 8) return false;
        out = le::U64(f);
        f += 8;
        left -= 8;
        return true;
      };
      if (needUSize && !take(e.uncompressed_size)) return formatError();
      if (needCSize && !take(e.compressed_size)) return formatError();
      if (needOffset && !take(e.local_header_offset)) return formatError();
      needUSize = needCSize = needOffset = false;
    }
    extra += fieldLen;
    len -= fieldLen;
  }
  // An uncompressed size of exactly 2^32-1 without ZIP64 is plausible in old archives; the
  // other two saturated without their 64-bit values are not.
  if (needCSize || needOffset) return formatError();
  return {};
}

Result<Entry> parseCentralHeader(const uint8_t* h, uint64_t base) {
  Entry e;
  e.creator_version = le::U16(h + 4);
  e.flags = le::U16(h + 8);
  e.method = le::U16(h + 10);
  e.crc32 = le::U32(h + 16);
  const uint32_t csize = le::U32(h + 20), usize = le::U32(h + 24), offset = le::U32(h + 42);
  e.compressed_size = csize;
  e.uncompressed_size = usize;
  e.local_header_offset = offset;
  e.external_attrs = le::U32(h + 38);
  const size_t nameLen = le::U16(h + 28), extraLen = le::U16(h + 30);
  e.name.assign(reinterpret_cast<const char*>(h + CentralLen), nameLen);

  constexpr uint32_t Sat = 0xFFFFFFFF;
  if (auto ok = applyZip64Extra(h + CentralLen + nameLen, extraLen, usize == Sat, csize == Sat,
                                offset == Sat, e);
      !ok) {
    return std::unexpected(ok.error());
  }
  if (e.local_header_offset > std::numeric_limits<uint64_t>::max() - base) return formatError();
  e.local_header_offset += base;
  return e;
}

}  // namespace

Result<DirectoryEnd> FindDirectoryEnd(const File& file) {
  auto end = findEndRecord(file);
  if (!end) return std::unexpected(end.error());
  if (end->entries == 0xFFFF || end->size == 0xFFFFFFFF || end->offset == 0xFFFFFFFF) {
    if (auto ok = applyZip64(file, *end); !ok) return std::unexpected(ok.error());
  }

  // The directory must end before its end record.
  if (end->size > end->at || end->offset > end->at - end->size) return formatError();
  DirectoryEnd d;
  d.base = end->at - end->size - end->offset;
  // A directory recorded at its own offset wins over the guess that bytes were prepended. This
  // also places directories followed by ZIP64 records that the classic fields do not point to
  // (streamed Info-ZIP archives write those).
  if (d.base > 0 && end->offset <= file.Size() - 4) {
    std::array<uint8_t, 4> sig{};
    if (auto ok = file.ReadExact(end->offset, sig); !ok) return std::unexpected(ok.error());
    if (le::U32(sig.data()) == CentralSig) d.base = 0;
  }
  // Each header takes at least CentralLen bytes, so a count the directory cannot hold is
  // refused before anything is allocated for it.
  if (end->entries > end->size / CentralLen) return formatError();
  d.entries = end->entries;
  d.start = d.base + end->offset;
  d.size = end->size;
  d.zip64 = end->zip64;
  return d;
}

Result<std::vector<Entry>> ReadDirectory(const File& file, const DirectoryEnd& end) {
  Cursor cur(file, end.start, end.start + end.size);
  std::vector<Entry> entries;
  // The count is only a claim until the headers are there: reserve a bounded part of it.
  entries.reserve(static_cast<size_t>(std::min<uint64_t>(end.entries, 1 << 16)));
  while (cur.Remaining() >= 4) {
    auto sig = cur.Peek(4);
    if (!sig) return std::unexpected(sig.error());
    if (le::U32(*sig) != CentralSig) break;
    auto fixed = cur.Peek(CentralLen);
    if (!fixed) return std::unexpected(fixed.error());
    const size_t total =
        CentralLen + le::U16(*fixed + 28) + le::U16(*fixed + 30) + le::U16(*fixed + 32);
    auto header = cur.Peek(total);
    if (!header) return std::unexpected(header.error());
    auto entry = parseCentralHeader(*header, end.base);
    if (!entry) return std::unexpected(entry.error());
    entries.push_back(std::move(*entry));
    cur.Skip(total);
    if (end.zip64 && entries.size() > end.entries) return formatError();
  }
  // Writers without ZIP64 store the count modulo 65536; the headers themselves decide then.
  const uint64_t n = entries.size();
  const bool countOk = end.zip64 ? n == end.entries : (n & 0xFFFF) == end.entries;
  if (!countOk) return formatError();
  return entries;
}

void MarkOverlaps(std::vector<Entry>& entries, const DirectoryEnd& end, uint64_t fileSize) {
  constexpr uint64_t LocalLen = 30;
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  const uint64_t dirStart = end.start, dirEnd = end.start + end.size;
  auto minEnd = [&](const Entry& e) {
    const uint64_t len = e.compressed_size > max - LocalLen ? max : LocalLen + e.compressed_size;
    return e.local_header_offset > max - len ? max : e.local_header_offset + len;
  };

  std::vector<size_t> order;
  order.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].IsDir()) order.push_back(i);
  }
  // Writers lay entries out in directory order, so the sort is rarely needed.
  auto byOffset = [&](size_t a, size_t b) {
    return entries[a].local_header_offset < entries[b].local_header_offset;
  };
  if (!std::is_sorted(order.begin(), order.end(), byOffset)) {
    std::sort(order.begin(), order.end(), byOffset);
  }

  // Sweep in offset order, keeping the entry that reaches furthest: whatever starts before
  // that reach overlaps it. Every pair that overlaps is caught this way, both sides marked.
  uint64_t reach = 0;
  Entry* furthest = nullptr;
  size_t runEnd = 0;
  uint64_t nextStart = max;
  for (size_t k = 0; k < order.size(); ++k) {
    Entry& e = entries[order[k]];
    const uint64_t at = e.local_header_offset;
    const uint64_t stop = minEnd(e);
    if (furthest != nullptr && at < reach) {
      e.overlapping = true;
      furthest->overlapping = true;
    }
    if (stop > reach) {
      reach = stop;
      furthest = &e;
    }
    // Data claimed past the end of the file is a truncation, reported as such when read.
    if (at < dirEnd && stop > dirStart && (at >= dirStart || stop <= fileSize)) {
      e.overlapping = true;
    }
    // The next greater start, found once per run of equal starts (a bomb's thousands).
    if (k >= runEnd) {
      runEnd = k + 1;
      while (runEnd < order.size() && entries[order[runEnd]].local_header_offset == at) ++runEnd;
      nextStart = runEnd < order.size() ? entries[order[runEnd]].local_header_offset : max;
    }
    e.span_limit = std::min(nextStart, at < dirStart ? dirStart : max);
  }
}

}  // namespace relvet::zipread
