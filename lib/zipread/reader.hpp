#pragma once
// A ZIP archive opened by path: its central directory, read once, and streams over its
// entries. One Reader serves any number of entry tests; it is read-only after Open, and
// streams keep the file open for as long as they live.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.hpp"
#include "zipread/entry.hpp"
#include "zipread/errors.hpp"
#include "zipread/file.hpp"
#include "zipread/stream.hpp"

namespace relvet::zipread {

// A window of one archive's bytes that a caller keeps between entry opens, so an archive of
// many small entries is read in large steps rather than with a system call per entry. It holds
// no more than its capacity. Not for concurrent use: each thread keeps its own.
class ReadAhead {
 public:
  explicit ReadAhead(size_t capacity = 256 * 1024) : capacity_(capacity) {}

 private:
  friend class Reader;
  // Fills out from offset like File::ReadAt, through the window when out is small.
  Result<size_t> Read(const std::shared_ptr<const File>& file, uint64_t offset,
                      std::span<uint8_t> out);

  size_t capacity_;
  std::unique_ptr<uint8_t[]> buf_;
  std::shared_ptr<const File> file_;  // the window's file, kept open so its identity holds
  uint64_t start_ = 0;
  size_t len_ = 0;
};

// Which step of an entry test failed; callers word the two differently.
enum class TestStage { Open, Read };

struct TestError {
  TestStage Stage;
  relvet::Error Error;
};

class Reader {
 public:
  // Fails with the system's text when the file cannot be opened and with
  // "zip: not a valid zip file" when it holds no readable central directory.
  static Result<Reader> Open(const std::string& path);

  const std::string& Path() const { return file_->Path(); }
  // Every entry, folders included, in central-directory order.
  const std::vector<Entry>& Entries() const { return entries_; }
  // The first entry whose recorded name equals name byte for byte; nullptr when none does.
  const Entry* Find(std::string_view name) const;

  // Checks the entry's local header and method. entry must come from this reader. With
  // readAhead, the header and the start of the data come through that window.
  Result<EntryStream> OpenEntry(const Entry& entry, ReadAhead* readAhead = nullptr) const;
  // Opens the entry and reads it to its end through buf; returns the uncompressed byte count.
  // With bytesRead, each step's bytes are added to it as they come (relaxed), so a watcher
  // sees one large entry advance while it is read.
  std::expected<uint64_t, TestError> TestEntry(const Entry& entry, std::span<std::byte> buf,
                                               ReadAhead* readAhead = nullptr,
                                               std::atomic<uint64_t>* bytesRead = nullptr) const;

 private:
  Reader(std::shared_ptr<const File> file, std::vector<Entry> entries);
  static Status CheckFolderSpans(const std::shared_ptr<const File>& file,
                                 const std::vector<Entry>& entries,
                                 const std::vector<size_t>& folders);

  std::shared_ptr<const File> file_;
  std::vector<Entry> entries_;
  // First entry of each name: an open-addressing table of entry index + 1 (0: empty slot),
  // built once without an allocation per entry; archives can hold very many entries.
  std::vector<size_t> firstByName_;
};

}  // namespace relvet::zipread
