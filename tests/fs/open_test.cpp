#include "fs/open.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "temp_dir.hpp"

namespace {

using relvet::fs::OpenOptions;
using relvet::fs::OpenRegularFile;

// Binds a Unix socket at path; the socket stays there after the descriptor is closed.
bool makeSocket(const std::string& path) {
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const bool ok = bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  close(s);
  return ok;
}

TEST(OpenRegularFile, OpensOnlyRegularFilesAndSaysWhyNot) {
  ziptest::TempDir dir;
  dir.Write("data.bin", "hello");
  dir.Write("empty.bin", "");
  std::filesystem::create_directory(dir.Path("folder"));
  ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0644), 0);
  ASSERT_TRUE(makeSocket(dir.Path("sock")));
  std::filesystem::create_symlink("/dev/zero", dir.Path("zero"));
  std::filesystem::create_symlink("data.bin", dir.Path("link.bin"));
  std::filesystem::create_symlink("folder", dir.Path("link-folder"));

  const OpenOptions plain{};
  const OpenOptions folders{.allowDirectory = true, .nameSocket = false};
  const OpenOptions sockets{.allowDirectory = false, .nameSocket = true};
  const std::string notRegular(relvet::fs::kNotRegularFile);
  const std::string missing = dir.Path("missing");
  const struct {
    std::string name;
    OpenOptions options;
    std::string error;  // empty: opens
    int sysErrno;
    uint64_t size;
    bool isDir;
  } cases[] = {
      {"data.bin", plain, "", 0, 5, false},
      {"empty.bin", plain, "", 0, 0, false},
      {"link.bin", plain, "", 0, 5, false},
      // Opening a FIFO without writer, or an endless device, must neither wait nor be let by.
      {"fifo", plain, notRegular, 0, 0, false},
      {"fifo", folders, notRegular, 0, 0, false},
      {"zero", plain, notRegular, 0, 0, false},
      {"folder", plain, notRegular, 0, 0, false},
      {"link-folder", plain, notRegular, 0, 0, false},
      {"folder", folders, "", 0, 0, true},
      {"link-folder", folders, "", 0, 0, true},
      {"sock", plain, "open " + dir.Path("sock") + ": no such device or address", ENXIO, 0, false},
      {"sock", sockets, notRegular, 0, 0, false},
      {"missing", sockets, "open " + missing + ": no such file or directory", ENOENT, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + (c.options.allowDirectory ? " (folders allowed)" : "") +
                 (c.options.nameSocket ? " (sockets named)" : ""));
    auto opened = OpenRegularFile(dir.Path(c.name), c.options);
    if (!c.error.empty()) {
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error().text(), c.error);
      EXPECT_EQ(opened.error().sys_errno, c.sysErrno);
      continue;
    }
    ASSERT_TRUE(opened) << opened.error().text();
    EXPECT_TRUE(opened->fd);
    EXPECT_EQ(opened->size, c.size);
    EXPECT_EQ(opened->isDir, c.isDir);
    char buf[16];
    if (c.isDir) {
      errno = 0;
      EXPECT_EQ(read(opened->fd.get(), buf, sizeof buf), -1);
      EXPECT_EQ(errno, EISDIR);
    } else {
      EXPECT_EQ(read(opened->fd.get(), buf, sizeof buf), static_cast<ssize_t>(c.size));
    }
  }
}

}  // namespace
