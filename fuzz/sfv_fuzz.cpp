// Feeds arbitrary bytes to the SFV reader through an in-memory file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "sfv/parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int fd = memfd_create("sfv", 0);
  if (fd < 0) std::abort();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
    std::abort();
  }
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  auto file = relvet::checksum::ParseSFVFile(path);
  if (file) {
    if (file->Entries.empty()) std::abort();  // success promises at least one entry
    for (const auto& e : file->Entries) {
      if (e.Filename.empty() || e.Path.empty()) std::abort();
    }
  }
  return 0;
}
