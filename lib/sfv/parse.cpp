#include "sfv/parse.hpp"

#include <fcntl.h>
#include <isa-l/crc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "folders/discover.hpp"
#include "fs/open.hpp"
#include "support/paths.hpp"
#include "text/case.hpp"
#include "text/space.hpp"
#include "text/utf8.hpp"

namespace relvet::sfv {
namespace {

// Longest accepted line, its line feed not counted.
constexpr size_t kMaxLine = 65535;

// The ASCII members of the white-space set.
bool IsASCIISpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Where an entry's file is expected. dirIsClean says dir is already lexically clean; a plain
// name (one element, not "." or "..") then needs no cleaning, which is the usual case.
std::string JoinName(const std::string& dir, bool dirIsClean, std::string_view name) {
  const bool plain = name.find('/') == std::string_view::npos && name != "." && name != "..";
  if (!dirIsClean || !plain) return paths::Join(dir, name);
  return paths::JoinPlain(dir, name);
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A CRC-32 as an SFV file writes it: exactly eight hex digits, in either case.
bool IsChecksum(std::string_view s) { return s.size() == 8 && std::ranges::all_of(s, IsHexDigit); }

std::string UpperHex(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

enum class LineKind { Skipped, Entry, NotAnEntry };

// What the line rules make of one line. For an entry they fill entry and, when the blank
// runs of its name were reduced, written with the name as the line has it; for a line that
// is not an entry, written with the trimmed line.
//
// This is the variant for a line of ASCII bytes only, where white space is six characters:
// the same outcome as the general rules with less work per line.
LineKind ParseASCIILine(std::string_view line, SFVEntry& entry, std::string_view& written) {
  while (!line.empty() && IsASCIISpace(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsASCIISpace(line.back())) line.remove_suffix(1);
  if (line.empty() || line.front() == ';') return LineKind::Skipped;
  written = line;
  size_t cut = line.size();
  while (cut > 0 && !IsASCIISpace(line[cut - 1])) --cut;
  if (cut == 0) return LineKind::NotAnEntry;  // one field only
  std::string_view checksum = line.substr(cut);
  if (!IsChecksum(checksum)) return LineKind::NotAnEntry;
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
  written =
      entry.Filename.size() == name.size() && entry.Filename == name ? std::string_view() : name;
  entry.Checksum = UpperHex(checksum);
  return LineKind::Entry;
}

// The line rules for any line.
LineKind ParseAnyLine(std::string_view raw, SFVEntry& entry, std::string_view& written) {
  std::string_view line = text::TrimSpace(raw);
  if (line.empty() || line.front() == ';') return LineKind::Skipped;
  written = line;
  auto fields = text::Fields(line);
  if (fields.size() < 2 || !IsChecksum(fields.back())) return LineKind::NotAnEntry;
  for (size_t i = 0; i + 1 < fields.size(); ++i) {
    if (i > 0) entry.Filename += ' ';
    entry.Filename.append(fields[i]);
  }
  const std::string_view& last = fields[fields.size() - 2];
  const std::string_view name(line.data(),
                              static_cast<size_t>(last.data() + last.size() - line.data()));
  written = entry.Filename == name ? std::string_view() : name;
  entry.Checksum = UpperHex(fields.back());
  return LineKind::Entry;
}

// Collects the entries of one SFV file line by line.
class EntryReader {
 public:
  explicit EntryReader(SFVFile& file)
      : file_(file), dirIsClean_(paths::Clean(file.Dir) == file.Dir) {}

  // Applies the line rules to the next line (its line end removed).
  void Line(std::string_view raw) {
    ++line_;
    SFVEntry entry;
    std::string_view written;
    const LineKind kind = text::IsASCII(raw) ? ParseASCIILine(raw, entry, written)
                                             : ParseAnyLine(raw, entry, written);
    if (kind == LineKind::Skipped) return;
    const size_t index = file_.Entries.size();
    if (kind == LineKind::NotAnEntry) {
      entry.Filename.assign(written);
      entry.Path = file_.Path;
      file_.BadLines.push_back({index, line_});
    } else {
      entry.Path = JoinName(file_.Dir, dirIsClean_, entry.Filename);
      if (!written.empty()) file_.WrittenNames.push_back({index, std::string(written)});
      ++entries_;
    }
    file_.Entries.push_back(std::move(entry));
  }

  // Lines that are entries.
  size_t Entries() const { return entries_; }

 private:
  SFVFile& file_;
  bool dirIsClean_;
  size_t line_ = 0;
  size_t entries_ = 0;
};

// Room for the entries, made once: a list that regrows leaves its old blocks behind in the
// heap, which for a large file came to more memory than the list itself. An entry has at
// least ten bytes ("a 12345678") and all but the last a line end, which bounds a small
// file's count (lines that are not entries can be shorter; such a rare file just regrows
// the list); a large file's lines are counted first, as a bound from its size would
// reserve several times the memory needed. Lines end at a line feed, a carriage return, or
// both, so the more frequent of the two is the count.
size_t EntryBound(int fd, uint64_t fileSize) {
  if (fileSize == 0) return 0;
  const auto size = static_cast<size_t>(fileSize);
  if (size <= (size_t{1} << 20)) return size / 11 + 1;
  size_t lf = 0, cr = 0;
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
    lf += static_cast<size_t>(std::count(buf, buf + n, '\n'));
    cr += static_cast<size_t>(std::count(buf, buf + n, '\r'));
  }
  return std::max(lf, cr) + 1;
}

std::unexpected<Error> LineTooLong() {
  return Fail("error reading SFV file: line too long (more than 65535 bytes)");
}

}  // namespace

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
  // gathered in pending. A line ends at "\n", "\r\n" or a lone "\r" (lists made on old
  // Macs).
  std::string pending;
  char buf[65536];
  bool atStart = true;
  bool afterCR = false;  // the last block ended with "\r": a "\n" opening this one is its pair
  constexpr size_t kNpos = std::string_view::npos;
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Wrap("error reading SFV file", SysError("read", path, errno)));
    }
    if (n == 0) break;
    // A check that keeps every file's checksum need not read the list a second time.
    file.OwnCRC32 = crc32_gzip_refl(file.OwnCRC32, reinterpret_cast<const unsigned char*>(buf),
                                    static_cast<uint64_t>(n));
    std::string_view chunk(buf, static_cast<size_t>(n));
    if (atStart) {
      // Editors on some systems start UTF-8 text with a byte-order mark; it is no part of
      // the first name.
      atStart = false;
      if (chunk.starts_with("\xEF\xBB\xBF")) chunk.remove_prefix(3);
    }
    if (afterCR) {
      afterCR = false;
      if (chunk.starts_with('\n')) chunk.remove_prefix(1);
    }
    // The next of each line-end byte, each searched for again only once passed: a file
    // without carriage returns is searched for one once per block.
    size_t cr = chunk.find('\r');
    size_t lf = chunk.find('\n');
    for (size_t end; (end = std::min(cr, lf)) != kNpos;) {
      if (pending.empty()) {
        if (end > kMaxLine) return LineTooLong();
        reader.Line(chunk.substr(0, end));
      } else {
        pending.append(chunk.substr(0, end));
        if (pending.size() > kMaxLine) return LineTooLong();
        reader.Line(pending);
        pending.clear();
      }
      size_t next = end + 1;
      if (chunk[end] == '\r') {
        if (next == chunk.size()) {
          afterCR = true;
        } else if (chunk[next] == '\n') {
          ++next;
        }
      }
      chunk.remove_prefix(next);
      cr = cr == kNpos ? kNpos : cr >= next ? cr - next : chunk.find('\r');
      lf = lf == kNpos ? kNpos : lf >= next ? lf - next : chunk.find('\n');
    }
    pending.append(chunk);
    if (pending.size() > kMaxLine) return LineTooLong();
  }
  // A Ctrl-Z as the very last byte marks the end of the file (DOS); anywhere else it is
  // an ordinary byte of its line.
  if (pending.ends_with('\x1a')) pending.pop_back();
  if (!pending.empty()) reader.Line(pending);
  if (reader.Entries() == 0) return Fail("no valid entries found in SFV file");
  return file;
}

bool HasSFVExtension(const std::string& name) { return text::EqualFold(paths::Ext(name), ".sfv"); }

Result<std::vector<std::string>> FindSFVFiles(const std::string& dir) {
  return folders::FindFiles(dir, HasSFVExtension, "no SFV files found in directory: ");
}

}  // namespace relvet::sfv
