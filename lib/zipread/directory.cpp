#include "zipread/directory.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "zipread/errors.hpp"
#include "zipread/le.hpp"

namespace relvet::zipread {

namespace {

constexpr uint32_t kEndSig = 0x06054b50, kEnd64Sig = 0x06064b50, kLocatorSig = 0x07064b50,
                   kCentralSig = 0x02014b50, kLocalSig = 0x04034b50, kDescriptorSig = 0x08074b50;
constexpr size_t kEndLen = 22, kEnd64Len = 56, kLocatorLen = 20, kCentralLen = 46;
constexpr size_t kMaxCommentLen = 0xFFFF;
constexpr uint16_t kZip64ExtraTag = 0x0001;

std::unexpected<Error> FormatError() { return Fail(std::string(kErrFormat)); }
std::unexpected<Error> SplitError() { return Fail(std::string(kErrSplit)); }

struct EndRecord {
  uint64_t Entries, Size, Offset;
  uint64_t At;  // where the record (ZIP64 one when present) starts
  bool Zip64;
  // This part's number and the one the central directory starts on; 0 unless split.
  uint32_t Disk = 0, DirDisk = 0;
};

// Searches backwards so a trailing comment of any legal length is skipped. A signature that
// happens to sit inside a comment is passed over when its comment length would run past the
// end of the file.
Result<EndRecord> FindEndRecord(const File& file) {
  const uint64_t size = file.Size();
  if (size < kEndLen) return FormatError();
  const size_t tailLen = static_cast<size_t>(std::min<uint64_t>(size, kEndLen + kMaxCommentLen));
  const uint64_t tailStart = size - tailLen;
  std::vector<uint8_t> tail(tailLen);
  if (auto ok = file.ReadExact(tailStart, tail); !ok) return std::unexpected(ok.error());

  for (size_t i = tailLen - kEndLen + 1; i-- > 0;) {
    const uint8_t* rec = tail.data() + i;
    if (le::U32(rec) != kEndSig) continue;
    if (i + kEndLen + le::U16(rec + 20) > tailLen) continue;
    return EndRecord{le::U16(rec + 10), le::U32(rec + 12), le::U32(rec + 16), tailStart + i, false,
                     le::U16(rec + 4),  le::U16(rec + 6)};
  }
  return FormatError();
}

// Replaces the saturated classic fields with the ZIP64 record's when a locator precedes the
// classic record. Without a locator the classic values stand.
Status ApplyZip64(const File& file, EndRecord& end) {
  if (end.At < kLocatorLen) return {};
  std::array<uint8_t, kLocatorLen> loc{};
  const uint64_t locAt = end.At - kLocatorLen;
  if (auto ok = file.ReadExact(locAt, loc); !ok) return std::unexpected(ok.error());
  if (le::U32(loc.data()) != kLocatorSig) return {};
  // Read before the record it points to, which may be on another part.
  if (le::U32(loc.data() + 4) != 0 || le::U32(loc.data() + 16) > 1) return SplitError();

  const uint64_t recAt = le::U64(loc.data() + 8);
  if (recAt > locAt || locAt - recAt < kEnd64Len) return FormatError();
  std::array<uint8_t, kEnd64Len> rec{};
  if (auto ok = file.ReadExact(recAt, rec); !ok) return std::unexpected(ok.error());
  if (le::U32(rec.data()) != kEnd64Sig) return FormatError();

  end.Entries = le::U64(rec.data() + 32);
  end.Size = le::U64(rec.data() + 40);
  end.Offset = le::U64(rec.data() + 48);
  end.Disk = le::U32(rec.data() + 16);
  end.DirDisk = le::U32(rec.data() + 20);
  end.At = recAt;
  end.Zip64 = true;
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
    if (n > Remaining()) return FormatError();
    if (pos_ < winStart_ || pos_ + n > winStart_ + winLen_) {
      const size_t want =
          static_cast<size_t>(std::min<uint64_t>(std::max(n, kWindowLen), Remaining()));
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
  static constexpr size_t kWindowLen = 64 * 1024;
  const File& file_;
  uint64_t pos_, end_;
  std::vector<uint8_t> window_;
  uint64_t winStart_ = 0;
  size_t winLen_ = 0;
};

// ZIP64 extra field: the 64-bit values follow in this order, each present only when its
// 32-bit field is saturated.
Status ApplyZip64Extra(const uint8_t* extra, size_t len, bool needUSize, bool needCSize,
                       bool needOffset, Entry& e) {
  while (len >= 4) {
    const uint16_t tag = le::U16(extra);
    const size_t fieldLen = le::U16(extra + 2);
    extra += 4;
    len -= 4;
    if (fieldLen > len) break;
    if (tag == kZip64ExtraTag) {
      const uint8_t* f = extra;
      size_t left = fieldLen;
      auto take = [&](uint64_t& out) {
        if (left < 8) return false;
        out = le::U64(f);
        f += 8;
        left -= 8;
        return true;
      };
      if (needUSize && !take(e.UncompressedSize)) return FormatError();
      if (needCSize && !take(e.CompressedSize)) return FormatError();
      if (needOffset && !take(e.LocalHeaderOffset)) return FormatError();
      needUSize = needCSize = needOffset = false;
    }
    extra += fieldLen;
    len -= fieldLen;
  }
  // An uncompressed size of exactly 2^32-1 without ZIP64 is plausible in old archives; the
  // other two saturated without their 64-bit values are not.
  if (needCSize || needOffset) return FormatError();
  return {};
}

Result<Entry> ParseCentralHeader(const uint8_t* h, uint64_t base) {
  Entry e;
  e.CreatorVersion = le::U16(h + 4);
  e.Flags = le::U16(h + 8);
  e.Method = le::U16(h + 10);
  e.Crc32 = le::U32(h + 16);
  const uint32_t csize = le::U32(h + 20), usize = le::U32(h + 24), offset = le::U32(h + 42);
  e.CompressedSize = csize;
  e.UncompressedSize = usize;
  e.LocalHeaderOffset = offset;
  e.ExternalAttrs = le::U32(h + 38);
  // Saturated, the part number is in the ZIP64 extra field; a split archive says so elsewhere.
  if (const uint16_t disk = le::U16(h + 34); disk != 0 && disk != 0xFFFF) return SplitError();
  const size_t nameLen = le::U16(h + 28), extraLen = le::U16(h + 30);
  e.Name.assign(reinterpret_cast<const char*>(h + kCentralLen), nameLen);

  constexpr uint32_t kSat = 0xFFFFFFFF;
  if (auto ok = ApplyZip64Extra(h + kCentralLen + nameLen, extraLen, usize == kSat, csize == kSat,
                                offset == kSat, e);
      !ok) {
    return std::unexpected(ok.error());
  }
  if (e.LocalHeaderOffset > std::numeric_limits<uint64_t>::max() - base) return FormatError();
  e.LocalHeaderOffset += base;
  return e;
}

}  // namespace

Result<DirectoryEnd> FindDirectoryEnd(const File& file) {
  auto end = FindEndRecord(file);
  if (!end) return std::unexpected(end.error());
  if (end->Entries == 0xFFFF || end->Size == 0xFFFFFFFF || end->Offset == 0xFFFFFFFF ||
      end->Disk == 0xFFFF || end->DirDisk == 0xFFFF) {
    if (auto ok = ApplyZip64(file, *end); !ok) return std::unexpected(ok.error());
  }
  // A part of a split or spanned archive: its offsets count from the start of its own part,
  // so read alone its entries would seem to overlap.
  if (end->Disk != 0 || end->DirDisk != 0) return SplitError();

  // The directory must end before its end record.
  if (end->Size > end->At || end->Offset > end->At - end->Size) return FormatError();
  DirectoryEnd d;
  d.Base = end->At - end->Size - end->Offset;
  // A directory recorded at its own offset wins over the guess that bytes were prepended. This
  // also places directories followed by ZIP64 records that the classic fields do not point to
  // (streamed Info-ZIP archives write those).
  if (d.Base > 0 && end->Offset <= file.Size() - 4) {
    std::array<uint8_t, 4> sig{};
    if (auto ok = file.ReadExact(end->Offset, sig); !ok) return std::unexpected(ok.error());
    if (le::U32(sig.data()) == kCentralSig) d.Base = 0;
  }
  // Each header takes at least CentralLen bytes, so a count the directory cannot hold is
  // refused before anything is allocated for it.
  if (end->Entries > end->Size / kCentralLen) return FormatError();
  d.Entries = end->Entries;
  d.Start = d.Base + end->Offset;
  d.Size = end->Size;
  d.Zip64 = end->Zip64;
  return d;
}

Result<std::vector<Entry>> ReadDirectory(const File& file, const DirectoryEnd& end) {
  Cursor cur(file, end.Start, end.Start + end.Size);
  std::vector<Entry> entries;
  // The count is only a claim until the headers are there: reserve a bounded part of it.
  entries.reserve(static_cast<size_t>(std::min<uint64_t>(end.Entries, 1 << 16)));
  while (cur.Remaining() >= 4) {
    auto sig = cur.Peek(4);
    if (!sig) return std::unexpected(sig.error());
    if (le::U32(*sig) != kCentralSig) break;
    auto fixed = cur.Peek(kCentralLen);
    if (!fixed) return std::unexpected(fixed.error());
    const size_t total =
        kCentralLen + le::U16(*fixed + 28) + le::U16(*fixed + 30) + le::U16(*fixed + 32);
    auto header = cur.Peek(total);
    if (!header) return std::unexpected(header.error());
    auto entry = ParseCentralHeader(*header, end.Base);
    if (!entry) return std::unexpected(entry.error());
    entries.push_back(std::move(*entry));
    cur.Skip(total);
    if (end.Zip64 && entries.size() > end.Entries) return FormatError();
  }
  // Writers without ZIP64 store the count modulo 65536; the headers themselves decide then.
  const uint64_t n = entries.size();
  const bool countOk = end.Zip64 ? n == end.Entries : (n & 0xFFFF) == end.Entries;
  if (!countOk) return FormatError();
  return entries;
}

Status CheckLeadingBytes(const File& file, const std::vector<Entry>& entries,
                         const DirectoryEnd& end) {
  uint64_t first = end.Start;
  for (const auto& e : entries) first = std::min(first, e.LocalHeaderOffset);
  if (first == 0) return {};
  std::array<uint8_t, 8> head{};
  auto got = file.ReadAt(0, head);
  if (!got) return std::unexpected(got.error());
  const uint32_t sig = *got >= 4 ? le::U32(head.data()) : 0;
  // The first part of a spanned archive begins with the spanning marker.
  if (sig == kDescriptorSig && *got == 8 && le::U32(head.data() + 4) == kLocalSig) {
    return SplitError();
  }
  // A stub is a program, never a ZIP record: those begin what is left of a damaged archive
  // in front of one stored in it, or of another archive the file was joined to.
  constexpr uint32_t kRecordSigs[] = {kLocalSig, kCentralSig, kEndSig,
                                      kEnd64Sig, kLocatorSig, kDescriptorSig};
  if (std::find(std::begin(kRecordSigs), std::end(kRecordSigs), sig) != std::end(kRecordSigs)) {
    return Fail(UnknownDataBefore(first));
  }
  // Offsets counted from the end of the stub must place the first entry right after it.
  if (end.Base > 0 && first > end.Base) return Fail(UnknownDataBefore(first - end.Base));
  return {};
}

std::vector<size_t> MarkOverlaps(std::vector<Entry>& entries, const DirectoryEnd& end,
                                 uint64_t fileSize) {
  constexpr uint64_t kLocalLen = 30;
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  const uint64_t dirStart = end.Start, dirEnd = end.Start + end.Size;
  auto minEnd = [&](const Entry& e) {
    const uint64_t len = e.CompressedSize > max - kLocalLen ? max : kLocalLen + e.CompressedSize;
    return e.LocalHeaderOffset > max - len ? max : e.LocalHeaderOffset + len;
  };

  // Folder entries take part only as the start of what follows them.
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) order[i] = i;
  // Writers lay entries out in directory order, so the sort is rarely needed.
  auto byOffset = [&](size_t a, size_t b) {
    return entries[a].LocalHeaderOffset < entries[b].LocalHeaderOffset;
  };
  if (!std::is_sorted(order.begin(), order.end(), byOffset)) {
    std::sort(order.begin(), order.end(), byOffset);
  }

  // Sweep in offset order, keeping the entry that reaches furthest: whatever starts before
  // that reach overlaps it. Every pair that overlaps is caught this way, both sides marked.
  std::vector<size_t> folders;
  uint64_t reach = 0;
  Entry* furthest = nullptr;
  size_t runEnd = 0;
  uint64_t nextStart = max;
  for (size_t k = 0; k < order.size(); ++k) {
    Entry& e = entries[order[k]];
    const uint64_t at = e.LocalHeaderOffset;
    // The next greater start, found once per run of equal starts (a bomb's thousands). A
    // folder's header is checked by the caller unless a file entry starts there too.
    if (k >= runEnd) {
      runEnd = k + 1;
      bool anyFile = !e.IsDir();
      while (runEnd < order.size() && entries[order[runEnd]].LocalHeaderOffset == at) {
        anyFile = anyFile || !entries[order[runEnd]].IsDir();
        ++runEnd;
      }
      nextStart = runEnd < order.size() ? entries[order[runEnd]].LocalHeaderOffset : max;
      if (!anyFile) folders.push_back(order[k]);
    }
    e.SpanLimit = std::min(nextStart, at < dirStart ? dirStart : max);
    if (e.IsDir()) continue;
    const uint64_t stop = minEnd(e);
    if (furthest != nullptr && at < reach) {
      e.Overlapping = true;
      furthest->Overlapping = true;
    }
    if (stop > reach) {
      reach = stop;
      furthest = &e;
    }
    // Data claimed past the end of the file is a truncation, reported as such when read.
    if (at < dirEnd && stop > dirStart && (at >= dirStart || stop <= fileSize)) {
      e.Overlapping = true;
    }
  }
  return folders;
}

}  // namespace relvet::zipread
