/*
 * Checks which kinds of path OpenRegularFile opens and how it words each refusal. A single table
 * runs over a temporary folder holding files, a folder, a FIFO, a socket and links, under three
 * sets of options. Rows that open are then read from, to show that the descriptor belongs to the
 * expected object.
 */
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
bool MakeSocket(const std::string& path) {
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  // The extra byte copies the terminating zero, for which the length check above leaves room.
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // Binding is what creates the entry in the file system; nobody needs to listen on it for the
  // test.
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
  ASSERT_TRUE(MakeSocket(dir.Path("sock")));
  // Reaches a device through a link, since creating a device node would need special rights.
  std::filesystem::create_symlink("/dev/zero", dir.Path("zero"));
  std::filesystem::create_symlink("data.bin", dir.Path("link.bin"));
  std::filesystem::create_symlink("folder", dir.Path("link-folder"));

  const OpenOptions plain{};
  const OpenOptions folders{.AllowDirectory = true, .NameSocket = false};
  const OpenOptions sockets{.AllowDirectory = false, .NameSocket = true};
  // A refusal because of the kind of file is this text alone, without a path and with SysErrno 0.
  // Failures of the open call carry "open", the path and the errno instead.
  const std::string notRegular(relvet::fs::kNotRegularFile);
  const std::string missing = dir.Path("missing");
  // Size and IsDir count only in rows that open. The two "sock" rows differ only in NameSocket,
  // which turns the ENXIO failure into the plain refusal.
  const struct {
    std::string Name;
    OpenOptions Options;
    std::string Error;  // empty: opens
    int SysErrno;
    uint64_t Size;
    bool IsDir;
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
    SCOPED_TRACE(c.Name + (c.Options.AllowDirectory ? " (folders allowed)" : "") +
                 (c.Options.NameSocket ? " (sockets named)" : ""));
    auto opened = OpenRegularFile(dir.Path(c.Name), c.Options);
    if (!c.Error.empty()) {
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error().Text(), c.Error);
      EXPECT_EQ(opened.error().SysErrno, c.SysErrno);
      continue;
    }
    ASSERT_TRUE(opened) << opened.error().Text();
    EXPECT_TRUE(opened->Fd);
    EXPECT_EQ(opened->Size, c.Size);
    EXPECT_EQ(opened->IsDir, c.IsDir);
    char buf[16];
    if (c.IsDir) {
      // Cleared first, so that the EISDIR seen below must come from this read, which fails because
      // the descriptor is a folder.
      errno = 0;
      EXPECT_EQ(read(opened->Fd.get(), buf, sizeof buf), -1);
      EXPECT_EQ(errno, EISDIR);
    } else {
      // The buffer of 16 bytes is larger than any file here, so one read returns the whole size: 5
      // for "data.bin", 0 for "empty.bin". It also shows that reading starts at the beginning.
      EXPECT_EQ(read(opened->Fd.get(), buf, sizeof buf), static_cast<ssize_t>(c.Size));
    }
  }
}

}  // namespace
