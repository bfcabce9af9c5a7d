#include "sfv/engine.hpp"

#include <unistd.h>

#include <isa-l/crc.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "engine/jobs.hpp"
#include "fs/list_dir.hpp"
#include "fs/open.hpp"
#include "support/paths.hpp"
#include "text/case.hpp"

namespace relvet::sfv {
namespace {

constexpr size_t kDefaultBuffer = 65536;
constexpr size_t kMinBuffer = 4096;
constexpr size_t kMaxBuffer = 1048576;

// Read buffers recycled across engine runs for the whole process.
class BufferPool {
 public:
  std::unique_ptr<std::byte[]> Take(size_t& size) {
    std::lock_guard lock(mu_);
    if (free_.empty()) {
      size = kDefaultBuffer;
      return std::make_unique_for_overwrite<std::byte[]>(kDefaultBuffer);
    }
    auto [buf, n] = std::move(free_.back());
    free_.pop_back();
    size = n;
    return std::move(buf);
  }
  void Give(std::unique_ptr<std::byte[]> buf, size_t size) {
    std::lock_guard lock(mu_);
    free_.emplace_back(std::move(buf), size);
  }

 private:
  std::mutex mu_;
  std::vector<std::pair<std::unique_ptr<std::byte[]>, size_t>> free_;
};

BufferPool& SharedBufferPool() {
  static BufferPool pool;
  return pool;
}

// One worker's read buffer, handed back to the pool when the worker ends.
class PooledBuffer {
 public:
  explicit PooledBuffer(size_t want) {
    buf_ = SharedBufferPool().Take(capacity_);
    if (capacity_ < want) {
      SharedBufferPool().Give(std::move(buf_), capacity_);
      buf_ = std::make_unique_for_overwrite<std::byte[]>(want);
      capacity_ = want;
    }
    span_ = std::span<std::byte>(buf_.get(), want);
  }
  ~PooledBuffer() { SharedBufferPool().Give(std::move(buf_), capacity_); }
  PooledBuffer(PooledBuffer&&) = default;
  std::span<std::byte> Span() const { return span_; }

 private:
  std::unique_ptr<std::byte[]> buf_;
  size_t capacity_ = 0;
  std::span<std::byte> span_;
};

// Eight upper-case hexadecimal digits with leading zeros.
std::string Hex32(uint32_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = kDigits[v & 0xF];
  return out;
}

// Whether a '/'-separated name, joined to a folder, points outside it.
bool LeavesFolder(std::string_view name) {
  if (!name.empty() && name.front() == '/') return true;
  if (name == ".." || name.find('/') != std::string_view::npos) {
    const std::string clean = paths::Clean(name);
    if (clean == ".." || clean.starts_with("../")) return true;
  }
  return false;
}

const char* RefuseName(std::string_view name) {
  // A C string ends at the first NUL: the name would open some other, shorter file.
  if (name.find('\0') != std::string_view::npos) return kInvalidFileName;
  // A list from a stranger must not make us read (and print the checksum of) files
  // outside the folder it came with. Decided on the name alone, as written.
  if (LeavesFolder(name)) return kLeavesFolder;
  return nullptr;
}

}  // namespace

class FolderNames {
 public:
  // The one name of folder that equals one of wanted under simple case folding; empty when
  // none or several do, or the folder cannot be listed.
  std::string MatchIgnoringCase(const std::string& folder,
                                std::initializer_list<std::string_view> wanted) {
    if (!listed_ || folder != folder_) {
      folder_ = folder;
      listed_ = true;
      names_.clear();
      auto listing = fs::ListDir(folder);
      if (listing) {
        for (auto& e : *listing) names_.push_back(std::move(e.Name));
      }
    }
    const std::string* found = nullptr;
    for (const auto& name : names_) {
      const bool match = std::ranges::any_of(
          wanted, [&](std::string_view w) { return !w.empty() && text::EqualFold(name, w); });
      if (!match) continue;
      if (found != nullptr) return {};
      found = &name;
    }
    return found != nullptr ? *found : std::string();
  }

 private:
  std::string folder_;
  bool listed_ = false;
  std::vector<std::string> names_;
};

const char* RefuseEntryName(const SFVEntry& entry) {
  if (entry.Path.find('\0') != std::string::npos) return kInvalidFileName;
  return RefuseName(entry.Filename);
}

size_t EffectiveBufferSize(int64_t bufferSize) {
  if (bufferSize == 0) bufferSize = kDefaultBuffer;
  if (bufferSize < static_cast<int64_t>(kMinBuffer)) bufferSize = kMinBuffer;
  if (bufferSize > static_cast<int64_t>(kMaxBuffer)) bufferSize = kMaxBuffer;
  return static_cast<size_t>(bufferSize);
}

Result<std::string> ComputeCRC32(const std::string& path, std::span<std::byte> buffer,
                                 uint64_t* bytesRead, engine::ReadCounters* counters) {
  // A listed folder fails at its first read, with the reading's wording.
  auto opened = fs::OpenRegularFile(path, {.AllowDirectory = true, .NameSocket = true});
  if (!opened) {
    if (opened.error().SysErrno == 0) return std::unexpected(opened.error());
    return std::unexpected(Wrap("failed to open file", opened.error()));
  }
  const int fd = opened->Fd.get();
  // The display weighs the bytes read against the sizes opened: without the size, a single
  // large file would show 0 % until it ends.
  if (counters != nullptr) counters->Opened(opened->Size);
  uint32_t crc = 0;
  uint64_t total = 0;
  for (;;) {
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Wrap("failed to read file", SysError("read", path, errno)));
    }
    if (n == 0) break;
    // A file that says it is empty yet yields data is no regular file's content but made
    // up as it is read (those of /proc and /sys), possibly without end.
    if (opened->Size == 0 && total == 0 && !opened->IsDir) {
      return std::unexpected(Error{std::string(fs::kNotRegularFile), 0});
    }
    crc = crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(buffer.data()),
                          static_cast<uint64_t>(n));
    total += static_cast<uint64_t>(n);
    if (counters != nullptr) counters->AddRead(static_cast<uint64_t>(n));
    // Having read the size seen at open is the end: the read that would return 0 is
    // spared, which pays for the type check on small files.
    if (opened->Size > 0 && total >= opened->Size) break;
  }
  if (bytesRead != nullptr) *bytesRead = total;
  return Hex32(crc);
}

SFVResult ValidateFile(const SFVEntry& entry, const std::string& dir, std::span<std::byte> buffer,
                       engine::ReadCounters* counters, std::string_view written,
                       FolderNames* names) {
  if (counters != nullptr) counters->Begin();
  SFVResult result;
  result.Entry = entry;
  if (auto refusal = RefuseEntryName(entry)) {
    result.Error = Error{refusal, 0};
    return result;
  }
  // Opening the file answers "does it exist" as a separate look-up would (both follow
  // links and fail with ENOENT only for a missing path), with one system call less per file.
  auto crc = ComputeCRC32(entry.Path, buffer, &result.BytesRead, counters);
  auto notFound = [&] { return !crc && crc.error().SysErrno == ENOENT; };
  // Another form of the name, tried when none before it was found; every form must pass
  // the checks the name itself passed.
  auto lookUp = [&](std::string_view name) -> bool {
    if (auto refusal = RefuseName(name)) {
      result.Error = Error{refusal, 0};
      return false;
    }
    crc = ComputeCRC32(paths::Join(dir, name), buffer, &result.BytesRead, counters);
    return true;
  };
  // Lists made on Windows name sub-folders with '\' (CD1\movie.r00). A file whose name
  // really holds the backslash was looked for first; failing that, the name is a path.
  std::string slashed;
  if (entry.Filename.find('\\') != std::string::npos) {
    slashed = entry.Filename;
    std::ranges::replace(slashed, '\\', '/');
  }
  if (notFound() && !slashed.empty() && !lookUp(slashed)) return result;
  // The name with its blank runs as the line has them: the reduced name is what is shown.
  if (notFound() && !written.empty() && !lookUp(written)) return result;
  // Lists made on Windows, whose file names ignore case: the one name of the folder that
  // matches, if only one does.
  if (notFound()) {
    const std::string& name = slashed.empty() ? entry.Filename : slashed;
    const size_t cut = name.rfind('/');
    const std::string_view sub =
        cut == std::string::npos ? "" : std::string_view(name).substr(0, cut + 1);
    const std::string_view leaf = std::string_view(name).substr(sub.size());
    std::string_view writtenLeaf = written;
    if (!written.empty() && written.starts_with(sub)) {
      writtenLeaf.remove_prefix(sub.size());
    } else {
      writtenLeaf = {};
    }
    if (!leaf.empty() && leaf != "." && leaf != "..") {
      FolderNames own;
      FolderNames& folder = names != nullptr ? *names : own;
      const std::string match =
          folder.MatchIgnoringCase(paths::Join(dir, sub), {leaf, writtenLeaf});
      if (!match.empty() && match != leaf && !lookUp(std::string(sub) + match)) return result;
    }
  }
  if (notFound()) {
    result.Missing = true;
    std::string text = "file not found: ";
    text += entry.Filename;
    result.Error = Error{std::move(text), ENOENT};
    return result;
  }
  if (!crc) {
    result.Error = crc.error();
    return result;
  }
  result.Computed = std::move(*crc);
  // The expected value is upper-cased already, so a plain comparison settles nearly all.
  if (result.Computed == entry.Checksum || text::EqualFold(result.Computed, entry.Checksum)) {
    result.Valid = true;
  } else {
    result.Error = Error{
        fmt::format("checksum mismatch: expected {}, got {}", entry.Checksum, result.Computed), 0};
  }
  return result;
}

namespace {

// The name an entry's line writes, when it differs from Filename.
std::string_view WrittenNameOf(const SFVFile& file, size_t index) {
  auto it = std::ranges::lower_bound(file.WrittenNames, index, {}, &WrittenName::Index);
  return it != file.WrittenNames.end() && it->Index == index ? std::string_view(it->Name)
                                                             : std::string_view();
}

// A line that is not an entry fails in its place, without a look at the disk.
SFVResult NotAnEntryResult(const SFVFile& file, size_t index, engine::ReadCounters* counters) {
  if (counters != nullptr) counters->Begin();
  auto it = std::ranges::lower_bound(file.BadLines, index, {}, &BadLine::Index);
  const size_t line = it != file.BadLines.end() && it->Index == index ? it->Line : 0;
  SFVResult result;
  result.Entry = file.Entries[index];
  result.Error = Error{fmt::format("line {}: not an SFV entry", line), 0};
  return result;
}

}  // namespace

Result<ValidationResult> ValidateSFV(const SFVFile& sfvFile, const engine::EngineOptions& options,
                                     engine::ProgressObserver& observer) {
  return ValidateSFV(SFVFile(sfvFile), options, observer);
}

Result<ValidationResult> ValidateSFV(SFVFile&& input, const engine::EngineOptions& options,
                                     engine::ProgressObserver& observer,
                                     const engine::Schedule& schedule) {
  if (input.Entries.empty()) return Fail("no entries to validate");
  ValidationResult result;
  result.SFVFile = std::move(input);
  const SFVFile& sfvFile = result.SFVFile;
  const auto count = static_cast<int64_t>(sfvFile.Entries.size());
  const int64_t workerCount = engine::WorkerCountFor(options.Workers, count);
  const size_t bufSize = EffectiveBufferSize(options.BufferSize);

  result.Results.resize(sfvFile.Entries.size());
  result.TotalFiles = count;
  const Status ran = engine::RunChecks(
      result.Results, workerCount, observer, schedule,
      [&, counters = schedule.Counters] {
        return [&sfvFile, counters, buffer = std::make_shared<PooledBuffer>(bufSize),
                names = std::make_shared<FolderNames>()](size_t index) {
          const SFVEntry& entry = sfvFile.Entries[index];
          if (entry.NotAnEntry()) return NotAnEntryResult(sfvFile, index, counters);
          return ValidateFile(entry, sfvFile.Dir, buffer->Span(), counters,
                              WrittenNameOf(sfvFile, index), names.get());
        };
      },
      [&](const SFVResult& r) {
        if (r.Valid) {
          ++result.ValidFiles;
        } else if (r.Error) {
          ++(r.Missing ? result.MissingFiles : result.InvalidFiles);
        }
      });
  if (!ran) return std::unexpected(ran.error());
  // Errors follow the entries, not the order the workers happened to finish in, so the
  // same folder always gives the same report.
  result.Errors.reserve(static_cast<size_t>(result.InvalidFiles + result.MissingFiles));
  for (const auto& r : result.Results) {
    if (!r.Valid && r.Error) result.Errors.push_back(&*r.Error);
  }
  return result;
}

}  // namespace relvet::sfv
