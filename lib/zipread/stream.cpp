#include "zipread/stream.hpp"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "zipread/errors.hpp"
#include "zipread/le.hpp"

namespace relvet::zipread {

namespace {
constexpr uint32_t kDescriptorSig = 0x08074b50;
constexpr size_t kMaxInputLen = 128 * 1024;

std::unexpected<Error> ErrorOf(std::string_view text) { return Fail(std::string(text)); }
}  // namespace

struct EntryStream::Inflater {
  inflate_state State;  // large; left uninitialised until isal_inflate_init
  std::unique_ptr<uint8_t[]> Input;
  size_t InputLen;
  size_t InputCap = 0;
};

// Allocating a fresh state (about 90 KB) for every entry costs more than inflating a small
// entry; archives of many small files would spend their time in the allocator.
thread_local std::unique_ptr<EntryStream::Inflater> EntryStream::spareInflater_;

std::unique_ptr<EntryStream::Inflater> EntryStream::TakeInflater(size_t inputLen) {
  std::unique_ptr<Inflater> inf = std::move(spareInflater_);
  if (!inf) inf.reset(new Inflater);
  isal_inflate_init(&inf->State);
  if (inf->InputCap < inputLen) {
    inf->Input.reset(new uint8_t[inputLen]);
    inf->InputCap = inputLen;
  }
  inf->InputLen = inputLen;
  return inf;
}

void EntryStream::GiveInflater(std::unique_ptr<Inflater> inflater) {
  if (inflater) spareInflater_ = std::move(inflater);
}

EntryStream::EntryStream(std::shared_ptr<const File> file, const Entry& entry, uint16_t localFlags,
                         uint64_t dataStart, std::unique_ptr<uint8_t[]> head, uint64_t headStart,
                         size_t headLen)
    : file_(std::move(file)),
      method_(entry.Method),
      recordedCRC_(entry.Crc32),
      centralDescriptor_(entry.HasDataDescriptor()),
      localDescriptor_((localFlags & 0x8) != 0),
      spanLimit_(entry.SpanLimit),
      usize_(entry.UncompressedSize),
      inPos_(dataStart) {
  const uint64_t maxEnd = std::numeric_limits<uint64_t>::max();
  dataEnd_ = entry.CompressedSize > maxEnd - dataStart ? maxEnd : dataStart + entry.CompressedSize;
  readEnd_ = std::min(dataEnd_, file_->Size());
  if (head && headStart <= dataStart && dataStart - headStart < headLen) {
    headPos_ = static_cast<size_t>(dataStart - headStart);
    headEnd_ = headPos_ +
               static_cast<size_t>(std::min<uint64_t>(headLen - headPos_, readEnd_ - dataStart));
    head_ = std::move(head);
    inPos_ += headEnd_ - headPos_;
  }
  if (method_ == kMethodDeflate) {
    // Small entries read in small steps: archives of many tiny files open many streams.
    inflater_ = TakeInflater(
        static_cast<size_t>(std::clamp<uint64_t>(readEnd_ - dataStart, 1, kMaxInputLen)));
  }
}

EntryStream::EntryStream(EntryStream&&) noexcept = default;
EntryStream& EntryStream::operator=(EntryStream&&) noexcept = default;
EntryStream::~EntryStream() { GiveInflater(std::move(inflater_)); }

Result<size_t> EntryStream::FailWith(Error err) {
  error_ = err;
  return std::unexpected(std::move(err));
}

Result<size_t> EntryStream::Read(std::span<std::byte> buf) {
  if (error_) return std::unexpected(*error_);
  if (done_ || buf.empty()) return 0;
  std::span<uint8_t> out(reinterpret_cast<uint8_t*>(buf.data()), buf.size());
  auto n = method_ == kMethodDeflate ? ReadDeflated(out) : ReadStored(out);
  if (!n) return FailWith(n.error());
  if (*n > 0) {
    crc_ = crc32_gzip_refl(crc_, out.data(), *n);
    produced_ += *n;
    if (produced_ > usize_) return FailWith(Error{std::string(kErrFormat)});
    return n;
  }
  if (auto ok = Finish(); !ok) return FailWith(ok.error());
  done_ = true;
  return 0;
}

Result<size_t> EntryStream::ReadStored(std::span<uint8_t> out) {
  if (headPos_ < headEnd_) {
    const size_t n = std::min(out.size(), headEnd_ - headPos_);
    std::memcpy(out.data(), head_.get() + headPos_, n);
    headPos_ += n;
    return n;
  }
  if (inPos_ == dataEnd_) return 0;
  if (inPos_ >= readEnd_) return ErrorOf(kErrUnexpectedEof);
  const size_t want = static_cast<size_t>(std::min<uint64_t>(out.size(), readEnd_ - inPos_));
  auto got = file_->ReadAt(inPos_, out.first(want));
  if (!got) return got;
  if (*got == 0) return ErrorOf(kErrUnexpectedEof);  // the file shrank under us
  inPos_ += *got;
  return got;
}

// ISA-L reports neither a stream cut short nor trailing garbage, so the end of the stream is
// taken from its block state and the input is limited to the entry's own compressed bytes.
Result<size_t> EntryStream::ReadDeflated(std::span<uint8_t> out) {
  inflate_state& st = inflater_->State;
  const uint32_t room =
      static_cast<uint32_t>(std::min<size_t>(out.size(), std::numeric_limits<uint32_t>::max()));
  while (!streamEnded_) {
    if (st.avail_in == 0 && headPos_ < headEnd_) {
      st.next_in = head_.get() + headPos_;
      st.avail_in = static_cast<uint32_t>(headEnd_ - headPos_);
      headPos_ = headEnd_;
    } else if (st.avail_in == 0 && inPos_ < readEnd_) {
      const size_t want =
          static_cast<size_t>(std::min<uint64_t>(inflater_->InputLen, readEnd_ - inPos_));
      auto got = file_->ReadAt(inPos_, std::span(inflater_->Input.get(), want));
      if (!got) return got;
      if (*got == 0) return ErrorOf(kErrUnexpectedEof);
      inPos_ += *got;
      st.next_in = inflater_->Input.get();
      st.avail_in = static_cast<uint32_t>(*got);
    }
    const uint32_t inBefore = st.avail_in;
    const auto blockBefore = st.block_state;
    st.next_out = out.data();
    st.avail_out = room;
    if (isal_inflate(&st) < 0) return ErrorOf(kErrCorrupt);
    const size_t produced = room - st.avail_out;
    if (st.block_state == ISAL_BLOCK_FINISH) streamEnded_ = true;
    if (produced > 0) return produced;
    if (streamEnded_) break;
    if (st.avail_in != inBefore || st.block_state != blockBefore) continue;
    // No input taken, no output made: either everything was flushed, or the input ran out.
    if (st.block_state == ISAL_BLOCK_INPUT_DONE) {
      streamEnded_ = true;
    } else if (st.avail_in == 0 && inPos_ >= readEnd_) {
      return ErrorOf(kErrUnexpectedEof);
    } else if (st.avail_in > 0) {
      return ErrorOf(kErrCorrupt);
    }
  }
  return 0;
}

Status EntryStream::Finish() {
  if (produced_ < usize_) return ErrorOf(kErrUnexpectedEof);
  std::optional<Descriptor> descriptor;
  if (centralDescriptor_ && localDescriptor_) {
    // Both headers promise a descriptor: it must be there and agree with the data.
    auto read = ReadDescriptor(file_->Size());
    if (!read) return std::unexpected(read.error());
    if (!*read) return ErrorOf(kErrUnexpectedEof);
    if ((*read)->Crc32 != crc_) return ErrorOf(kErrChecksum);
    descriptor = *read;
  } else if (centralDescriptor_ || localDescriptor_) {
    // Only one header says so: a descriptor counts as there only when it fits before the next
    // entry and holds the data's CRC-32.
    auto read = ReadDescriptor(std::min(spanLimit_, file_->Size()));
    if (!read) return std::unexpected(read.error());
    if (*read && (*read)->Crc32 == crc_) descriptor = *read;
    if (!descriptor && centralDescriptor_) {
      // Nothing else vouches for the data but the directory's CRC-32, even when it is 0.
      return ErrorOf(crc_ != recordedCRC_ ? kErrChecksum : kErrNoDescriptor);
    }
  }
  if (centralDescriptor_) {
    // Streaming writers may leave 0 in the directory; the descriptor's CRC-32 was compared.
    if (recordedCRC_ != 0 && crc_ != recordedCRC_) return ErrorOf(kErrChecksum);
  } else if (crc_ != recordedCRC_) {
    // With no descriptor flagged the directory's CRC-32 is the only one, so 0 is compared like
    // any other value: skipping it would pass any data whose recorded CRC-32 was zeroed.
    return ErrorOf(kErrChecksum);
  }
  return CheckSpan(descriptor);
}

// The descriptor follows the compressed data: an optional signature, the CRC-32, then the two
// sizes. Writers disagree on the sizes' width and the central directory has them anyway, so
// only the CRC-32 is read; at least 32-bit sizes must be present.
Result<std::optional<EntryStream::Descriptor>> EntryStream::ReadDescriptor(uint64_t limit) const {
  if (dataEnd_ > file_->Size()) return ErrorOf(kErrUnexpectedEof);
  std::array<uint8_t, 16> d{};
  const size_t room =
      static_cast<size_t>(std::min<uint64_t>(d.size(), limit > dataEnd_ ? limit - dataEnd_ : 0));
  auto got = file_->ReadAt(dataEnd_, std::span(d.data(), room));
  if (!got) return std::unexpected(got.error());
  size_t at = 0;
  if (*got >= 4 && le::U32(d.data()) == kDescriptorSig) at = 4;
  if (*got < at + 12) return std::nullopt;
  return Descriptor{at, le::U32(d.data() + at)};
}

// The entry's bytes must reach the next entry (or the central directory) exactly: anything
// left between them is what remains of a damaged or spliced archive.
Status EntryStream::CheckSpan(const std::optional<Descriptor>& descriptor) const {
  if (spanLimit_ == std::numeric_limits<uint64_t>::max()) return {};
  if (dataEnd_ > spanLimit_) return ErrorOf(kErrOverlap);
  const uint64_t gap = spanLimit_ - dataEnd_;
  if (!descriptor) {
    if (gap != 0) return Fail(UnknownDataAfter(gap));
    return {};
  }
  // 32-bit or 64-bit sizes; the directory has them, so either length will do.
  const uint64_t shortLen = descriptor->SigLen + 12, longLen = descriptor->SigLen + 20;
  if (gap == shortLen || gap == longLen) return {};
  if (gap < shortLen) return ErrorOf(kErrFormat);
  return Fail(UnknownDataAfter(gap - (gap > longLen ? longLen : shortLen)));
}

}  // namespace relvet::zipread
