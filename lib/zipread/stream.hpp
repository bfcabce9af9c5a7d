#pragma once
// Streaming read of one entry's data, checked as it goes: size, end of the compressed stream,
// data descriptor and CRC-32. Nothing beyond its input (the bytes read with the local header,
// then one refillable buffer) is held.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "support/error.hpp"
#include "zipread/entry.hpp"
#include "zipread/file.hpp"

namespace relvet::zipread {

class EntryStream {
 public:
  EntryStream(EntryStream&&) noexcept;
  EntryStream& operator=(EntryStream&&) noexcept;
  ~EntryStream();

  // Fills buf with the next uncompressed bytes. Returns 0 once the entry has ended and passed
  // every check; an error is returned again by later calls. buf must not be empty.
  Result<size_t> Read(std::span<std::byte> buf);

  // Uncompressed bytes delivered so far.
  uint64_t BytesRead() const { return produced_; }

 private:
  friend class Reader;
  struct Inflater;

  // head holds headLen bytes of the file from headStart on, read along with the local header;
  // the part of them that is the entry's data is used before anything more is read.
  // localFlags are the local header's, which may disagree with the central directory's.
  EntryStream(std::shared_ptr<const File> file, const Entry& entry, uint16_t localFlags,
              uint64_t dataStart, std::unique_ptr<uint8_t[]> head, uint64_t headStart,
              size_t headLen);

  // Inflate state is large; each thread keeps the one of its last closed stream for the next.
  static std::unique_ptr<Inflater> TakeInflater(size_t inputLen);
  static void GiveInflater(std::unique_ptr<Inflater> inflater);
  static thread_local std::unique_ptr<Inflater> spareInflater_;

  Result<size_t> ReadStored(std::span<uint8_t> out);
  Result<size_t> ReadDeflated(std::span<uint8_t> out);
  Status Finish();
  // The data descriptor after the data, or nothing when none fits before limit.
  struct Descriptor {
    size_t SigLen;  // 4 with the optional signature, else 0
    uint32_t Crc32;
  };
  Result<std::optional<Descriptor>> ReadDescriptor(uint64_t limit) const;
  Status CheckSpan(const std::optional<Descriptor>& descriptor) const;
  Result<size_t> FailWith(Error err);

  std::shared_ptr<const File> file_;
  uint16_t method_;
  uint32_t recordedCRC_;
  bool centralDescriptor_;  // flag bit 3 in the central directory
  bool localDescriptor_;    // and in the local header
  uint64_t spanLimit_;      // where the next entry or the central directory starts
  uint64_t usize_;
  uint64_t dataEnd_;  // end of the compressed bytes as recorded
  uint64_t readEnd_;  // the same, clipped to the file: bytes past it are missing
  uint64_t inPos_;    // next compressed byte to fetch
  std::unique_ptr<uint8_t[]> head_;
  size_t headPos_ = 0, headEnd_ = 0;  // data bytes of head_ not yet used
  uint64_t produced_ = 0;
  uint32_t crc_ = 0;
  bool streamEnded_ = false;
  bool done_ = false;
  std::optional<Error> error_;
  std::unique_ptr<Inflater> inflater_;
};

}  // namespace relvet::zipread
