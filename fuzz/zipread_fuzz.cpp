// Feeds arbitrary bytes to the ZIP reader through an in-memory file: list the entries, then
// read every one to its end.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zipread/reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int fd = memfd_create("zip", 0);
  if (fd < 0) std::abort();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
    std::abort();
  }
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  auto reader = relvet::zipread::Reader::Open(path);
  if (!reader) return 0;
  // Small enough to exercise refills and partial output.
  std::array<std::byte, 1000> buf;
  // A small window, so entries straddle its refills.
  relvet::zipread::ReadAhead window(4096);
  for (const auto& entry : reader->Entries()) {
    if (reader->Find(entry.Name) == nullptr) std::abort();
    auto tested = reader->TestEntry(entry, buf);
    // A passing entry delivered exactly its recorded size.
    if (tested && *tested != entry.UncompressedSize) std::abort();
    // Reading through the window changes nothing.
    auto windowed = reader->TestEntry(entry, buf, &window);
    if (tested.has_value() != windowed.has_value()) std::abort();
    if (tested ? *tested != *windowed
               : tested.error().Stage != windowed.error().Stage ||
                     tested.error().Error.Text() != windowed.error().Error.Text()) {
      std::abort();
    }
  }
  return 0;
}
