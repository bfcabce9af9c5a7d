// Feeds arbitrary bytes to the SFV reader through an in-memory file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "sfv/parse.hpp"

// Writes each input to one reused in-memory file, parses it by path and aborts when a successful
// parse breaks a promise about its result. A rejected input is a normal outcome and ends the run
// quietly. The checks tie three lists together: the entries, the line numbers of lines that are
// not entries, and the names that were written differently.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int fd = memfd_create("sfv", 0);
  if (fd < 0) std::abort();
  // Truncating first matters because the file is reused: after a 100-byte input, a 10-byte one
  // would otherwise keep 90 old bytes.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
    std::abort();
  }
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  auto file = relvet::sfv::ParseSFVFile(path);
  if (file) {
    if (file->Entries.empty()) std::abort();  // success promises at least one entry
    size_t bad = 0, entries = 0;
    for (size_t i = 0; i < file->Entries.size(); ++i) {
      const auto& e = file->Entries[i];
      if (e.Filename.empty() || e.Path.empty()) std::abort();
      if (e.NotAnEntry()) {
        // Each line that is not an entry has its line number, in order.
        if (bad >= file->BadLines.size() || file->BadLines[bad].Index != i ||
            file->BadLines[bad].Line == 0 ||
            (bad > 0 && file->BadLines[bad].Line <= file->BadLines[bad - 1].Line)) {
          std::abort();
        }
        ++bad;
      } else {
        ++entries;
        if (e.Checksum.size() != 8) std::abort();
        for (char c : e.Checksum) {
          if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) std::abort();
        }
      }
    }
    // The loop only proves that each bad entry has a record; this also catches leftover records.
    // With two bad entries and three records, bad stops at 2 and the run aborts.
    if (bad != file->BadLines.size() || entries == 0) std::abort();
    for (size_t i = 0; i < file->WrittenNames.size(); ++i) {
      const auto& w = file->WrittenNames[i];
      if (w.Index >= file->Entries.size() || file->Entries[w.Index].NotAnEntry() ||
          w.Name == file->Entries[w.Index].Filename ||
          (i > 0 && w.Index <= file->WrittenNames[i - 1].Index)) {
        std::abort();
      }
    }
  }
  return 0;
}
