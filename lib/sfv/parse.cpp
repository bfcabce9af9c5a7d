#include "sfv/parse.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "folders/discover.hpp"
#include "fs/open.hpp"
#include "support/paths.hpp"
#include "text/case.hpp"
#include "text/space.hpp"

namespace relvet::checksum {
namespace {

// Longest accepted line, its line feed not counted.
constexpr size_t kMaxLine = 65535;

bool IsASCII(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The ASCII members of the white-space set.
bool IsASCIISpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Where an entry's file is expected. dirIsClean says dir is already lexically clean; a plain
// name (one element, not "." or "..") then needs no cleaning, which is the usual case.
std::string JoinName(const std::string& dir, bool dirIsClean, std::string_view name) {
  const bool plain = name.find('/') == std::string_view::npos && name != "." && name != "..";
  if (!dirIsClean || !plain) return paths::Join(dir, name);
  if (dir == ".") return std::string(name);
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  out += dir;
  if (dir != "/") out += '/';
  out += name;
  return out;
}

// The line rules for a line of ASCII bytes only, where white space is six characters:
// the same outcome as the general rules with less work per line.
bool ParseASCIILine(std::string_view line, SFVEntry& entry) {
  while (!line.empty() && IsASCIISpace(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsASCIISpace(line.back())) line.remove_suffix(1);
  if (line.empty() || line.front() == ';') return false;
  size_t cut = line.size();
  while (cut > 0 && !IsASCIISpace(line[cut - 1])) --cut;
  if (cut == 0) return false;  // one field only
  std::string_view checksum = line.substr(cut);
  if (checksum.size() != 8) return false;
  std::string_view name = line.substr(0, cut);
  while (IsASCIISpace(name.back())) name.remove_suffix(1);
  entry.Filename.reserve(name.size());
  bool inSpace = false;
  for (char c : name) {
    if (IsASCIISpace(c)) {
      inSpace = true;
      continue;
    }
    if (inSpace) entry.Filename += ' ';
    inSpace = false;
    entry.Filename += c;
  }
  entry.Checksum.assign(checksum);
  for (char& c : entry.Checksum) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return true;
}

// The line rules for any line.
bool ParseAnyLine(std::string_view raw, SFVEntry& entry) {
  std::string_view line = text::TrimSpace(raw);
  if (line.empty() || line.front() == ';') return false;
  auto fields = text::Fields(line);
  if (fields.size() < 2) return false;
  std::string_view checksum = fields.back();
  if (checksum.size() != 8) return false;
  for (size_t i = 0; i + 1 < fields.size(); ++i) {
    if (i > 0) entry.Filename += ' ';
    entry.Filename.append(fields[i]);
  }
  entry.Checksum = text::ToUpper(checksum);
  return true;
}

// Collects the entries of one SFV file line by line.
class EntryReader {
 public:
  explicit EntryReader(SFVFile& file)
      : file_(file), dirIsClean_(paths::Clean(file.Dir) == file.Dir) {}

  // Applies the line rules to one line (its line feed removed); appends an entry when the
  // line is usable.
  void Line(std::string_view raw) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    SFVEntry entry;
    if (!(IsASCII(raw) ? ParseASCIILine(raw, entry) : ParseAnyLine(raw, entry))) return;
    entry.Path = JoinName(file_.Dir, dirIsClean_, entry.Filename);
    file_.Entries.push_back(std::move(entry));
  }

 private:
  SFVFile& file_;
  bool dirIsClean_;
};

// Room for the entries, made once: a list that regrows leaves its old blocks behind in the
// heap, which for a large file came to more memory than the list itself. A usable line has
// at least ten bytes ("a 12345678") and all but the last a line feed, which bounds a small
// file's count; a large file's lines are counted first, as a bound from its size would
// reserve several times the memory needed.
size_t EntryBound(int fd, uint64_t fileSize) {
  if (fileSize == 0) return 0;
  const auto size = static_cast<size_t>(fileSize);
  if (size <= (size_t{1} << 20)) return size / 11 + 1;
  size_t lines = 1;
  char buf[65536];
  off_t at = 0;
  for (ssize_t n; (n = pread(fd, buf, sizeof buf, at)) != 0; at += n) {
    if (n < 0) {
      if (errno == EINTR) {
        n = 0;
        continue;
      }
      return 0;  // the reading proper reports the error
    }
    lines += static_cast<size_t>(std::count(buf, buf + n, '\n'));
  }
  return lines;
}

std::unexpected<Error> LineTooLong() {
  return Fail("error reading SFV file: line too long (more than 65535 bytes)");
}

}  // namespace

void SFVEntry::JoinPath(const std::string& dir) { Path = paths::Join(dir, Filename); }

Result<SFVFile> ParseSFVFile(const std::string& path) {
  // A folder fails at its first read, with the reading's wording.
  auto opened = fs::OpenRegularFile(path, {.AllowDirectory = true, .NameSocket = true});
  if (!opened) return std::unexpected(Wrap("failed to open SFV file", opened.error()));
  const int fd = opened->Fd.get();

  SFVFile file;
  file.Path = path;
  file.Dir = paths::Dir(path);
  file.Entries.reserve(EntryBound(fd, opened->Size));
  EntryReader reader(file);

  // Lines are taken straight from the read buffer; only a line cut by the buffer's end is
  // gathered in pending.
  std::string pending;
  char buf[65536];
  bool atStart = true;
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Wrap("error reading SFV file", SysError("read", path, errno)));
    }
    if (n == 0) break;
    std::string_view chunk(buf, static_cast<size_t>(n));
    if (atStart) {
      // Editors on some systems start UTF-8 text with a byte-order mark; it is no part of
      // the first name.
      atStart = false;
      if (chunk.starts_with("\xEF\xBB\xBF")) chunk.remove_prefix(3);
    }
    if (!pending.empty()) {
      size_t lf = chunk.find('\n');
      pending.append(chunk.substr(0, lf));
      if (pending.size() > kMaxLine) return LineTooLong();
      if (lf == std::string_view::npos) continue;
      reader.Line(pending);
      pending.clear();
      chunk.remove_prefix(lf + 1);
    }
    for (size_t lf; (lf = chunk.find('\n')) != std::string_view::npos;) {
      if (lf > kMaxLine) return LineTooLong();
      reader.Line(chunk.substr(0, lf));
      chunk.remove_prefix(lf + 1);
    }
    if (chunk.size() > kMaxLine) return LineTooLong();
    pending.assign(chunk);
  }
  if (!pending.empty()) reader.Line(pending);
  if (file.Entries.empty()) return Fail("no valid entries found in SFV file");
  return file;
}

bool HasSFVExtension(const std::string& name) {
  return text::EqualFold(paths::Ext(name), ".sfv");
}

Result<std::vector<std::string>> FindSFVFiles(const std::string& dir) {
  return FindFiles(dir, HasSFVExtension, "no SFV files found in directory: ");
}

Result<std::vector<std::string>> FindSFVFilesRecursive(const std::string& root) {
  return FindFilesRecursive(root, HasSFVExtension);
}

}  // namespace relvet::checksum
