#include "zipread/reader.hpp"

#include <array>

#include "zipread/directory.hpp"
#include "zipread/le.hpp"

namespace relvet::zipread {

namespace {
constexpr uint32_t LocalSig = 0x04034b50;
constexpr size_t LocalLen = 30;
}  // namespace

Result<Reader> Reader::Open(const std::string& path) {
  auto file = File::Open(path);
  if (!file) return std::unexpected(file.error());
  auto end = FindDirectoryEnd(**file);
  if (!end) return std::unexpected(end.error());
  auto entries = ReadDirectory(**file, *end);
  if (!entries) return std::unexpected(entries.error());
  return Reader(std::move(*file), std::move(*entries));
}

Reader::Reader(std::shared_ptr<const File> file, std::vector<Entry> entries)
    : file_(std::move(file)), entries_(std::move(entries)) {
  firstByName_.reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) firstByName_.try_emplace(entries_[i].name, i);
}

const Entry* Reader::Find(std::string_view name) const {
  auto it = firstByName_.find(name);
  return it == firstByName_.end() ? nullptr : &entries_[it->second];
}

Result<EntryStream> Reader::OpenEntry(const Entry& entry) const {
  const uint64_t size = file_->Size();
  const uint64_t at = entry.local_header_offset;
  if (at > size || size - at < LocalLen) return fail(std::string(ErrFormat));
  std::array<uint8_t, LocalLen> h{};
  if (auto ok = file_->ReadExact(at, h); !ok) return std::unexpected(ok.error());
  if (le::U32(h.data()) != LocalSig) return fail(std::string(ErrFormat));
  // Only the local name and extra lengths matter: they place the data. Everything else is
  // taken from the central directory.
  const uint64_t dataStart = at + LocalLen + le::U16(h.data() + 26) + le::U16(h.data() + 28);
  if (dataStart > size) return fail(std::string(ErrFormat));
  if (entry.method != MethodStored && entry.method != MethodDeflate) {
    return fail(std::string(ErrAlgorithm));
  }
  return EntryStream(file_, entry, dataStart);
}

std::expected<uint64_t, TestError> Reader::TestEntry(const Entry& entry,
                                                     std::span<std::byte> buf) const {
  std::array<std::byte, 4096> fallback;
  if (buf.empty()) buf = fallback;
  auto stream = OpenEntry(entry);
  if (!stream) return std::unexpected(TestError{TestStage::Open, std::move(stream.error())});
  for (;;) {
    auto n = stream->Read(buf);
    if (!n) return std::unexpected(TestError{TestStage::Read, std::move(n.error())});
    if (*n == 0) return stream->BytesRead();
  }
}

}  // namespace relvet::zipread
