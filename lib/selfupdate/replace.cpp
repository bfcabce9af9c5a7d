/*
 * Replaces a file by writing a complete sibling and renaming it over the original, so whoever
 * opens the path gets the old content or the new, not a mix. TempFile owns the sibling until the
 * rename succeeds; an early return from ReplaceFile therefore closes and deletes it.
 * ExecutablePath reads the running program's path from /proc.
 */
#include "selfupdate/replace.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs/unique_fd.hpp"
#include "support/paths.hpp"

namespace relvet::selfupdate {
namespace {

// Removes the temporary file unless the rename has consumed it.
class TempFile {
 public:
  explicit TempFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    fd_.reset();
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  int Fd() const { return fd_.get(); }
  const std::string& Path() const { return path_; }
  int Close() { return fd_.Close(); }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
  fs::UniqueFd fd_;
};

Status WriteAll(int fd, std::string_view data, const std::string& path) {
  // write may accept just part of the data, so the view shrinks by that amount and the loop goes
  // on.
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SysError("write", path, errno));
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

Result<std::string> ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0) return std::unexpected(SysError("readlink", "/proc/self/exe", errno));
  return std::string(buf, static_cast<size_t>(n));
}

Status ReplaceFile(const std::string& path, std::string_view content) {
  char resolved[PATH_MAX];
  // Without this step the rename would replace a symbolic link itself, not the file it points to.
  if (::realpath(path.c_str(), resolved) == nullptr) {
    return std::unexpected(SysError("resolve", path, errno));
  }
  std::string target = resolved;
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return std::unexpected(SysError("stat", target, errno));
  if (!S_ISREG(st.st_mode)) return Fail(target + " is not a regular file");

  std::string dir = paths::Dir(target);
  // Same folder as the target, because rename cannot cross file systems. mkostemp writes the
  // chosen name back into pattern.
  std::string pattern = paths::Join(dir, "." + paths::Base(target) + ".new-XXXXXX");
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(SysError("create temporary file in", dir, errno));
  TempFile temp(pattern, fd);

  if (auto ok = WriteAll(temp.Fd(), content, temp.Path()); !ok) return ok;
  // mkostemp creates the file with mode 0600, so the old mode is copied: 0100755 & 07777 gives
  // 0755.
  if (::fchmod(temp.Fd(), st.st_mode & 07777) != 0) {
    return std::unexpected(SysError("chmod", temp.Path(), errno));
  }
  // The data must be on disk before the rename, or a crash could leave the target name on an
  // incomplete file.
  if (::fsync(temp.Fd()) != 0) return std::unexpected(SysError("sync", temp.Path(), errno));
  if (temp.Close() != 0) return std::unexpected(SysError("close", temp.Path(), errno));
  if (::rename(temp.Path().c_str(), target.c_str()) != 0) {
    return std::unexpected(SysError("rename " + temp.Path() + " to", target, errno));
  }
  temp.Keep();
  // Make the rename itself durable; the swap has happened either way.
  if (fs::UniqueFd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dfd) {
    ::fsync(dfd.get());
  }
  return {};
}

}  // namespace relvet::selfupdate
