/*
 * Reads a folder's entries in blocks straight from the kernel, settles each one's type, filters
 * them and sorts them by name. The cache keeps one unfiltered listing per path and gives each
 * caller its own filtered copy. The overload taking a cache pointer reads the folder directly when
 * the pointer is null.
 */
#include "fs/list_dir.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "fs/unique_fd.hpp"

namespace relvet::fs {

// Straight getdents64 instead of opendir: opendir adds an fstat per folder, and a batch of
// release folders is mostly system calls.
Result<std::vector<DirEntry>> ListDir(const std::string& path,
                                      const std::function<bool(const DirEntry&)>& keep) {
  UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return std::unexpected(SysError("open", path, errno));
  std::vector<DirEntry> entries;
  alignas(dirent64) std::array<char, 32768> buf;
  for (;;) {
    ssize_t n = getdents64(dir.get(), buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // A failure part-way drops the entries read so far, so a caller never takes a partial
      // listing for a whole one.
      return std::unexpected(SysError("readdirent", path, errno));
    }
    for (ssize_t off = 0; off < n;) {
      dirent64 ent;
      // Records are packed with their own lengths; copy the fixed head to stay aligned.
      std::memcpy(&ent, buf.data() + off, offsetof(dirent64, d_name));
      const char* name = buf.data() + off + offsetof(dirent64, d_name);
      off += ent.d_reclen;
      // The record length includes the terminator and padding, so it only bounds the search: with
      // the name at offset 19, "abc" in a 24-byte record has 5 bytes to scan and yields 3.
      std::string_view view(name, strnlen(name, ent.d_reclen - offsetof(dirent64, d_name)));
      if (view == "." || view == "..") continue;
      DirEntry entry{std::string(view), ent.d_type == DT_DIR, ent.d_type == DT_LNK};
      // Some file systems leave the type to a stat of the entry itself.
      if (ent.d_type == DT_UNKNOWN) {
        struct stat st {};
        // Not following links keeps a link to a folder a link. If the lookup fails, both flags
        // stay false and the entry counts as a file.
        if (fstatat(dir.get(), entry.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
          entry.IsDir = S_ISDIR(st.st_mode);
          entry.IsLink = S_ISLNK(st.st_mode);
        }
      }
      // Runs after the type is settled, because filters read IsDir.
      if (keep && !keep(entry)) continue;
      entries.push_back(std::move(entry));
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
  return entries;
}

Result<std::vector<DirEntry>> ListingCache::List(const std::string& path,
                                                 const std::function<bool(const DirEntry&)>& keep) {
  auto it = listed_.find(path);
  if (it == listed_.end()) {
    // Listed without keep, since later calls for this path may filter differently. A failure is
    // not stored, so the next call tries again.
    auto entries = ListDir(path);
    if (!entries) return entries;
    it = listed_.emplace(path, std::move(*entries)).first;
  }
  std::vector<DirEntry> out;
  out.reserve(it->second.size());
  for (const auto& e : it->second) {
    if (!keep || keep(e)) out.push_back(e);
  }
  return out;
}

Result<std::vector<DirEntry>> ListDir(ListingCache* cache, const std::string& path,
                                      const std::function<bool(const DirEntry&)>& keep) {
  return cache != nullptr ? cache->List(path, keep) : ListDir(path, keep);
}

}  // namespace relvet::fs
