#include "zipread/reader.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include "zipread/directory.hpp"
#include "zipread/le.hpp"

namespace relvet::zipread {

namespace {
constexpr uint32_t kLocalSig = 0x04034b50, kDescriptorSig = 0x08074b50;
constexpr size_t kLocalLen = 30;
// The header is read together with the start of the data, so a small entry costs one read.
// The slack covers a local extra field; the data part is bounded so large entries do not
// read ahead far.
constexpr uint64_t kHeadSlack = 64;
constexpr uint64_t kHeadDataLen = 16 * 1024;
}  // namespace

Result<Reader> Reader::Open(const std::string& path) {
  auto file = File::Open(path);
  if (!file) return std::unexpected(file.error());
  auto end = FindDirectoryEnd(**file);
  if (!end) return std::unexpected(end.error());
  auto entries = ReadDirectory(**file, *end);
  if (!entries) return std::unexpected(entries.error());
  if (auto ok = CheckLeadingBytes(**file, *entries, *end); !ok) {
    return std::unexpected(ok.error());
  }
  const std::vector<size_t> folders = MarkOverlaps(*entries, *end, (*file)->Size());
  if (auto ok = CheckFolderSpans(*file, *entries, folders); !ok) {
    return std::unexpected(ok.error());
  }
  return Reader(std::move(*file), std::move(*entries));
}

// Folder entries are never opened, so what follows their local headers is accounted for here:
// the header, and a descriptor when one is flagged, must reach the next entry exactly. Real
// archives hold few folders; one window serves them all.
Status Reader::CheckFolderSpans(const std::shared_ptr<const File>& file,
                                const std::vector<Entry>& entries,
                                const std::vector<size_t>& folders) {
  if (folders.empty()) return {};
  ReadAhead window(64 * 1024);
  for (const size_t i : folders) {
    const Entry& e = entries[i];
    std::array<uint8_t, kLocalLen> h{};
    auto got = window.Read(file, e.LocalHeaderOffset, h);
    if (!got) return std::unexpected(got.error());
    if (*got < kLocalLen || le::U32(h.data()) != kLocalSig) return Fail(std::string(kErrFormat));
    const uint64_t headerEnd =
        e.LocalHeaderOffset + kLocalLen + le::U16(h.data() + 26) + le::U16(h.data() + 28);
    if (headerEnd > e.SpanLimit) return Fail(std::string(kErrOverlap));
    uint64_t gap = e.SpanLimit - headerEnd;
    if (gap == 0) continue;
    if (e.HasDataDescriptor() || (le::U16(h.data() + 6) & 0x8) != 0) {
      std::array<uint8_t, 4> sig{};
      auto sigGot = window.Read(file, headerEnd, sig);
      if (!sigGot) return std::unexpected(sigGot.error());
      const uint64_t sigLen = *sigGot == 4 && le::U32(sig.data()) == kDescriptorSig ? 4 : 0;
      if (gap == sigLen + 12 || gap == sigLen + 20) continue;
      if (gap > sigLen + 20) {
        gap -= sigLen + 20;
      } else if (gap > sigLen + 12) {
        gap -= sigLen + 12;
      }
    }
    return Fail(UnknownDataAfterFolder(gap));
  }
  return {};
}

namespace {
size_t NameHash(std::string_view name) { return std::hash<std::string_view>{}(name); }
}  // namespace

Reader::Reader(std::shared_ptr<const File> file, std::vector<Entry> entries)
    : file_(std::move(file)), entries_(std::move(entries)) {
  // At most half full, so probes stay short.
  size_t slots = 16;
  while (slots < 2 * entries_.size()) slots *= 2;
  firstByName_.assign(slots, 0);
  const size_t mask = slots - 1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string& name = entries_[i].Name;
    for (size_t s = NameHash(name) & mask;; s = (s + 1) & mask) {
      if (firstByName_[s] == 0) {
        firstByName_[s] = i + 1;
        break;
      }
      if (entries_[firstByName_[s] - 1].Name == name) break;  // a later twin: the first wins
    }
  }
}

const Entry* Reader::Find(std::string_view name) const {
  const size_t mask = firstByName_.size() - 1;
  for (size_t s = NameHash(name) & mask; firstByName_[s] != 0; s = (s + 1) & mask) {
    const Entry& e = entries_[firstByName_[s] - 1];
    if (e.Name == name) return &e;
  }
  return nullptr;
}

Result<size_t> ReadAhead::Read(const std::shared_ptr<const File>& file, uint64_t offset,
                               std::span<uint8_t> out) {
  if (out.size() > capacity_ / 2) return file->ReadAt(offset, out);
  if (file_ != file || offset < start_ || offset - start_ > len_ ||
      out.size() > len_ - (offset - start_)) {
    if (!buf_) buf_ = std::make_unique_for_overwrite<uint8_t[]>(capacity_);
    file_ = file;
    len_ = 0;
    auto got = file->ReadAt(offset, std::span(buf_.get(), capacity_));
    if (!got) return got;
    start_ = offset;
    len_ = *got;
  }
  const size_t at = static_cast<size_t>(offset - start_);
  const size_t n = std::min(out.size(), len_ - at);
  std::memcpy(out.data(), buf_.get() + at, n);
  return n;
}

Result<EntryStream> Reader::OpenEntry(const Entry& entry, ReadAhead* readAhead) const {
  // Refused before anything is read: an overlap bomb's records would each inflate the same
  // data, and encrypted data read as plain proves nothing.
  if (entry.Overlapping) return Fail(std::string(kErrOverlap));
  if (entry.IsEncrypted()) return Fail(std::string(kErrEncrypted));
  const uint64_t size = file_->Size();
  const uint64_t at = entry.LocalHeaderOffset;
  if (at > size || size - at < kLocalLen) return Fail(std::string(kErrFormat));
  const uint64_t guess =
      kLocalLen + entry.Name.size() + kHeadSlack + std::min(entry.CompressedSize, kHeadDataLen);
  const size_t headLen = static_cast<size_t>(std::min(guess, size - at));
  auto head = std::make_unique_for_overwrite<uint8_t[]>(headLen);
  auto got = readAhead ? readAhead->Read(file_, at, std::span(head.get(), headLen))
                       : file_->ReadAt(at, std::span(head.get(), headLen));
  if (!got) return std::unexpected(got.error());
  if (*got < kLocalLen) return Fail(std::string(kErrUnexpectedEof));
  const uint8_t* h = head.get();
  if (le::U32(h) != kLocalSig) return Fail(std::string(kErrFormat));
  // The local name and extra lengths place the data, and the descriptor flag tells whether one
  // may follow it. Everything else is taken from the central directory.
  const uint16_t localFlags = le::U16(h + 6);
  if ((localFlags & 0x1) != 0) return Fail(std::string(kErrEncrypted));
  const uint64_t dataStart = at + kLocalLen + le::U16(h + 26) + le::U16(h + 28);
  if (dataStart > size) return Fail(std::string(kErrFormat));
  // The local name and extra field may push the data into the next entry. Data claimed past
  // the end of the file is left to the read, which reports the truncation.
  if (entry.CompressedSize <= size - dataStart &&
      dataStart + entry.CompressedSize > entry.SpanLimit) {
    return Fail(std::string(kErrOverlap));
  }
  if (entry.Method != kMethodStored && entry.Method != kMethodDeflate) {
    return Fail(std::string(kErrAlgorithm));
  }
  return EntryStream(file_, entry, localFlags, dataStart, std::move(head), at, *got);
}

std::expected<uint64_t, TestError> Reader::TestEntry(const Entry& entry, std::span<std::byte> buf,
                                                     ReadAhead* readAhead,
                                                     std::atomic<uint64_t>* bytesRead) const {
  std::array<std::byte, 4096> fallback;
  if (buf.empty()) buf = fallback;
  auto stream = OpenEntry(entry, readAhead);
  if (!stream) return std::unexpected(TestError{TestStage::Open, std::move(stream.error())});
  for (;;) {
    auto n = stream->Read(buf);
    if (!n) return std::unexpected(TestError{TestStage::Read, std::move(n.error())});
    if (*n == 0) return stream->BytesRead();
    if (bytesRead != nullptr) bytesRead->fetch_add(*n, std::memory_order_relaxed);
  }
}

}  // namespace relvet::zipread
