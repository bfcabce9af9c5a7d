/*
 * Reads SFV checksum lists and finds such lists on disk. ParseSFVFile pulls a file through a fixed
 * buffer, cuts it into lines and hands them to parseLine, which appends an entry or drops the line
 * without an error. A failed read, an overlong line or a file that yields no entry fails the whole
 * parse. The finders pass the extension test to the shared folder search.
 */
#include "checksum/sfv_parse.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "checksum/discover.hpp"
#include "support/paths.hpp"
#include "support/unicode.hpp"

namespace relvet::checksum {
namespace {

// Longest accepted line, its line feed not counted.
constexpr size_t kMaxLine = 65535;

// Owns the descriptor, so the early returns of ParseSFVFile close it too. A copy would close the
// same number twice.
class FileCloser {
 public:
  explicit FileCloser(int fd) : fd_(fd) {}
  ~FileCloser() { close(fd_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  int fd_;
};

// Applies the line rules to one line; appends an entry when the line is usable.
void parseLine(std::string_view raw, const std::string& dir, std::vector<SFVEntry>& out) {
  std::string_view line = unicode::TrimSpace(raw);
  if (line.empty() || line.front() == ';') return;
  auto fields = unicode::Fields(line);
  if (fields.size() < 2) return;
  // The checksum is the last field, so a name may hold blanks: "my  file.bin 1a2b3c4d" gives "my
  // file.bin" and "1A2B3C4D".
  std::string_view checksum = fields.back();
  if (checksum.size() != 8) return;
  SFVEntry entry;
  for (size_t i = 0; i + 1 < fields.size(); ++i) {
    if (i > 0) entry.Filename += ' ';
    entry.Filename.append(fields[i]);
  }
  entry.Checksum = unicode::ToUpper(checksum);
  entry.JoinPath(dir);
  out.push_back(std::move(entry));
}

}  // namespace

void SFVEntry::JoinPath(const std::string& dir) { Path = paths::Join(dir, Filename); }

Result<SFVFile> ParseSFVFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(wrap("failed to open SFV file", sysError("open", path, errno)));
  FileCloser closer(fd);

  SFVFile file;
  file.Path = path;
  file.Dir = paths::Dir(path);

  std::string pending;  // bytes of the current, unfinished line
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal cut the call short before it read anything, so it is simply repeated.
      if (errno == EINTR) continue;
      return std::unexpected(wrap("error reading SFV file", sysError("read", path, errno)));
    }
    if (n == 0) break;
    std::string_view chunk(buf, static_cast<size_t>(n));
    while (!chunk.empty()) {
      size_t lf = chunk.find('\n');
      bool complete = lf != std::string_view::npos;
      pending.append(chunk.substr(0, complete ? lf : chunk.size()));
      chunk.remove_prefix(complete ? lf + 1 : chunk.size());
      // Tested after each append, so a file without line feeds stops early: pending never grows
      // past 65535 bytes plus one chunk. A carriage return counts towards the limit.
      if (pending.size() > kMaxLine) {
        return fail("error reading SFV file: line too long (more than 65535 bytes)");
      }
      if (complete) {
        std::string_view line = pending;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        parseLine(line, file.Dir, file.Entries);
        pending.clear();
      }
    }
  }
  // The last line may lack its line feed.
  if (!pending.empty()) {
    std::string_view line = pending;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    parseLine(line, file.Dir, file.Entries);
  }
  if (file.Entries.empty()) return fail("no valid entries found in SFV file");
  return file;
}

bool hasSFVExtension(const std::string& name) {
  return unicode::EqualFold(paths::Ext(name), ".sfv");
}

Result<std::vector<std::string>> FindSFVFiles(const std::string& dir) {
  return findFiles(dir, hasSFVExtension, "no SFV files found in directory: ");
}

Result<std::vector<std::string>> FindSFVFilesRecursive(const std::string& root) {
  return findFilesRecursive(root, hasSFVExtension);
}

}  // namespace relvet::checksum
