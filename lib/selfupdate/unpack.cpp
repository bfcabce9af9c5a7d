/*
 * Pulls one executable out of a release asset held in memory, using libarchive functions obtained
 * through dynlib. ExtractExecutable returns a bare asset unchanged; otherwise it walks the
 * archive's headers, checks each member's path and reads the one regular file with the wanted base
 * name through ReadData. The walk goes on to the end after a match, so a later duplicate or bad
 * path still fails the whole call.
 */
#include "selfupdate/unpack.hpp"

#include <memory>
#include <optional>

#include <fmt/format.h>

#include "selfupdate/dynlib.hpp"

namespace relvet::selfupdate {
namespace {

constexpr size_t kMaxExecutableBytes = 512u << 20;

struct ArchiveDeleter {
  // Not owned; the library table must stay usable until the archive handle has been freed.
  const dynlib::Archive* Lib;
  void operator()(archive* a) const { Lib->archive_read_free(a); }
};

std::string ArchiveError(const dynlib::Archive& lib, archive* a, std::string_view what) {
  const char* why = lib.archive_error_string(a);
  return fmt::format("{}: {}", what, why != nullptr ? why : "unknown archive error");
}

bool UnsafePath(std::string_view path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return true;
  if (path.size() >= 2 && path[1] == ':') return true;  // "C:..." from a Windows archiver
  // Splits at both kinds of slash and looks for a component that is exactly "..": "a/../b" and
  // "a\..\b" are refused, while "a/..b" passes.
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::string_view BaseName(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

Result<std::string> ReadData(const dynlib::Archive& lib, archive* a, std::string_view name) {
  std::string out;
  char buf[64 * 1024];
  while (true) {
    la_ssize_t n = lib.archive_read_data(a, buf, sizeof buf);
    if (n < 0) {
      return Fail(ArchiveError(lib, a, fmt::format("cannot read {} from archive", name)));
    }
    if (n == 0) return out;
    // Checked before appending, so out stays within the limit. The size of the compressed asset
    // gives no such bound, since a small archive can expand greatly.
    if (out.size() + static_cast<size_t>(n) > kMaxExecutableBytes) {
      return Fail(fmt::format("{} in archive is larger than {} bytes", name, kMaxExecutableBytes));
    }
    out.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

Result<std::string> ExtractExecutable(std::string_view asset, AssetKind kind,
                                      std::string_view executable) {
  if (kind == AssetKind::Bare) return std::string(asset);

  auto loaded = dynlib::LoadArchive();
  if (!loaded) return std::unexpected(loaded.error());
  const dynlib::Archive& lib = **loaded;
  std::unique_ptr<archive, ArchiveDeleter> holder(lib.archive_read_new(), ArchiveDeleter{&lib});
  archive* a = holder.get();
  if (a == nullptr) return Fail("out of memory");
  // Registers just the format the asset kind calls for, so data in another format is not
  // recognized.
  if (kind == AssetKind::TarGz) {
    lib.archive_read_support_filter_gzip(a);
    lib.archive_read_support_format_tar(a);
  } else {
    lib.archive_read_support_format_zip(a);
  }
  // libarchive reads straight from this buffer, so the asset's bytes must stay valid until the
  // walk is done.
  if (lib.archive_read_open_memory(a, asset.data(), asset.size()) != ARCHIVE_OK) {
    return Fail(ArchiveError(lib, a, "cannot open archive"));
  }

  std::optional<std::string> found;
  archive_entry* entry = nullptr;
  while (true) {
    int rc = lib.archive_read_next_header(a, &entry);
    if (rc == ARCHIVE_EOF) break;
    // After ARCHIVE_WARN the entry is still usable, so the walk continues.
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
      return Fail(ArchiveError(lib, a, "corrupt archive"));
    }
    const char* raw = lib.archive_entry_pathname(entry);
    // A member without a readable name becomes an empty path, which UnsafePath refuses.
    std::string_view path = raw != nullptr ? raw : "";
    if (UnsafePath(path)) {
      return Fail(fmt::format("archive member \"{}\" has an unsafe path", path));
    }
    // Directories and links are passed over even when their name matches.
    if (lib.archive_entry_filetype(entry) != AE_IFREG || BaseName(path) != executable) continue;
    if (found) return Fail(fmt::format("archive holds more than one {}", executable));
    auto data = ReadData(lib, a, path);
    if (!data) return std::unexpected(data.error());
    found = std::move(*data);
  }
  if (!found) return Fail(fmt::format("{} not found in archive", executable));
  return std::move(*found);
}

}  // namespace relvet::selfupdate
