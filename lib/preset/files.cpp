// Where the preset file lives and how the default one comes into being.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "fs/unique_fd.hpp"
#include "preset/preset.hpp"
#include "support/paths.hpp"

namespace relvet::preset {
namespace {

// HOME wins when it is set and not empty; otherwise the user's entry in the password database is
// used. The strings of that entry lie in buf, so the folder is copied into the result before buf
// goes.
Result<std::string> HomeDir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home);
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::string(found->pw_dir);
  }
  return Fail("$HOME is not defined");
}

// mkdir -p: every missing folder of path gets the given mode.
Status MkdirAll(const std::string& path, mode_t mode) {
  struct stat st {};
  // stat follows links, so a link to a folder counts as that folder.
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return std::unexpected(SysError("mkdir", path, ENOTDIR));
  }
  std::string parent = paths::Dir(path);
  // Parents are made first. With only /home/u present, /home/u/.config/relvet makes .config, then
  // relvet. Stopping at "." and "/", or when Dir gives back its argument, ends the recursion.
  if (parent != path && parent != "." && parent != "/") {
    if (auto s = MkdirAll(parent, mode); !s) return s;
  }
  if (mkdir(path.c_str(), mode) != 0) {
    int err = errno;
    // Someone else may have made it in the meantime.
    if (err == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return std::unexpected(SysError("mkdir", path, err));
  }
  return {};
}

Status WriteFile(const std::string& path, std::string_view content, mode_t mode) {
  fs::UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  if (!fd) return std::unexpected(SysError("open", path, errno));
  size_t done = 0;
  while (done < content.size()) {
    // write may take fewer bytes than asked, so the loop goes on from done; an interrupted call is
    // repeated.
    ssize_t n = write(fd.get(), content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SysError("write", path, errno));
    }
    done += static_cast<size_t>(n);
  }
  // Closed by hand because some write errors show up only at close, and the destructor would drop
  // them.
  if (fd.Close() != 0) return std::unexpected(SysError("close", path, errno));
  return {};
}

}  // namespace

Result<std::string> GetDefaultConfigPath() {
  auto home = HomeDir();
  if (!home) return std::unexpected(Wrap("failed to get home directory", home.error()));
  return paths::Join(paths::Join(*home, ".config/relvet"), "presets.yaml");
}

// True when the file was created now, false when something was already at the path. Missing parent
// folders are made before the file, since open does not create them.
Result<bool> InitializeDefaultConfig() {
  auto path = GetDefaultConfigPath();
  if (!path) return std::unexpected(path.error());
  struct stat st {};
  // Whatever is already there stays untouched.
  if (stat(path->c_str(), &st) == 0) return false;
  std::string dir = paths::Dir(*path);
  if (auto s = MkdirAll(dir, 0755); !s) {
    return std::unexpected(Wrap("failed to create config directory " + dir, s.error()));
  }
  if (auto s = WriteFile(*path, DefaultPresetContent(), 0644); !s) {
    return std::unexpected(Wrap("failed to write default preset file to " + *path, s.error()));
  }
  return true;
}

// Only a leading ~ is expanded; other paths, the empty one included, come back unchanged.
Result<std::string> ExpandPath(std::string_view path) {
  if (path.empty() || path[0] != '~') return std::string(path);
  auto home = HomeDir();
  if (!home) return std::unexpected(Wrap("failed to get home directory", home.error()));
  // For a backslash after the tilde both characters are dropped, so ~\a.yaml joins "a.yaml" to the
  // home folder. In the last case only the tilde goes, and ~/a.yaml hands "/a.yaml" to Join.
  if (path.size() > 1 && path[1] == '\\') return paths::Join(*home, path.substr(2));
  if (path == "~") return *home;
  return paths::Join(*home, path.substr(1));
}

}  // namespace relvet::preset
