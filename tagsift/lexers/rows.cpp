/*
 * Finds which row of a table begins a text, giving the result that one regex over all the rows
 * joined with "|" would give. The constructor analyses each row, sorts the rows by the bytes they
 * can start with, and falls back to a single whole regex when the rows cannot be handled
 * separately. Find then narrows by the first two bytes and tries the remaining rows in table
 * order, comparing literal rows directly and handing the others to MatchRow, which compiles a
 * row's regex when it is first needed. Both paths number the groups as the joined pattern does.
 */
#include "tagsift/lexers/rows.hpp"

#include "tagsift/lexers/common.hpp"
#include "tagsift/reutil/reutil.hpp"

namespace tagsift::lexers {
namespace {

// A flag group without a colon ("(?i)") inside a row would reach into the rows after it
// in the whole pattern, so such rows are not matched one by one.
bool HasOpenFlags(std::string_view p) {
  static const Regex kFlags(R"(\(\?[a-zA-Z\-]*\))");
  return kFlags.Test(p);
}

bool WordByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text of a row written as \Q...\E, or "" for any other row.
std::string LiteralOf(std::string_view r) {
  // Five bytes is the shortest literal, one character between \Q and \E. An empty literal
  // therefore yields "", which callers read as "not a literal", and LiteralMatch can rely on
  // lit.back().
  if (r.size() < 5 || r.substr(0, 2) != "\\Q" || r.substr(r.size() - 2) != "\\E") return "";
  const std::string_view body = r.substr(2, r.size() - 4);
  // An inner \E would end the quoting early and leave the rest of the row as live pattern.
  if (body.find("\\E") != std::string_view::npos) return "";
  for (char c : body) {
    if (static_cast<unsigned char>(c) >= 0x80) return "";
  }
  return std::string(body);
}

}  // namespace

RowAlternation::RowAlternation(std::string head, const std::vector<std::string>& rows,
                               std::string tail) {
  pattern_ = head + "(" + reutil::Join(false, rows) + ")" + tail;
  if (head == "(?i)^" || head == "^") {
    fold_ = head == "(?i)^";
    if (tail == R"(\b)") tail_ = Tail::Boundary;
    if (tail == R"((?:\b|[\-\._ ]))") tail_ = Tail::BoundaryOrDelim;
  }
  const int headGroups = CaptureGroups(head);
  const int tailGroups = CaptureGroups(tail);
  // A group in the head would shift group 1, and row indices must fit the 16 bits used by
  // Candidate and nonAscii_.
  bool byRow = headGroups == 0 && tailGroups >= 0 && rows.size() < 0xFFFF;
  for (const std::string& r : rows) {
    // Held by pointer because once_flag can be neither copied nor moved, which a growing vector of
    // rows would need.
    auto row = std::make_unique<Row>();
    row->Pattern = head + "(" + r + ")" + tail;
    int groups = -1;
    row->Start = Start::Of(row->Pattern, &groups);
    // The row's pattern holds group 1, the row's own groups and the tail's.
    const int own = groups - 1 - tailGroups;
    if (groups < 0 || own < 0 || HasOpenFlags(r)) byRow = false;
    row->Groups = own > 0 ? static_cast<std::size_t>(own) : 0;
    // Rows owning 1, 0 and 2 groups get offsets 0, 1 and 1, and rowGroups_ ends at 3.
    row->Offset = rowGroups_;
    rowGroups_ += row->Groups;
    if (tail_ != Tail::Other) row->Literal = LiteralOf(r);
    longest_ = std::max(longest_, row->Literal.size());
    rows_.push_back(std::move(row));
  }
  if (!byRow) {
    whole_ = std::make_unique<Regex>(pattern_);
    return;
  }
  tailGroups_ = static_cast<std::size_t>(tailGroups);
  std::vector<const Start*> starts;
  for (const auto& row : rows_) starts.push_back(&row->Start);
  any_ = Start::Union(starts);
  // Walking the rows in index order keeps each candidate list in table order, which is what lets
  // the first match win.
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    const Start& s = rows_[k]->Start;
    const auto row = static_cast<std::uint16_t>(k);
    for (std::size_t b = 0; b < 128; ++b) {
      if (!s.First().test(b)) continue;
      Candidate c{row, false, {}};
      c.After = s.After(static_cast<unsigned char>(b), &c.Alone);
      byFirst_[b].push_back(c);
    }
    for (std::size_t b = 128; b < 256; ++b) {
      if (s.First().test(b)) {
        nonAscii_.push_back(row);
        break;
      }
    }
  }
}

std::optional<std::pair<std::size_t, std::size_t>> RowAlternation::LiteralMatch(
    const Row& row, std::string_view text) const {
  const std::string& lit = row.Literal;
  if (text.size() < lit.size()) return std::nullopt;
  for (std::size_t k = 0; k < lit.size(); ++k) {
    if (fold_ ? Lower(text[k]) != Lower(lit[k]) : text[k] != lit[k]) return std::nullopt;
  }
  const std::size_t n = lit.size();
  // \b sees ASCII word characters only; whatever else follows is no word character.
  const bool after = n < text.size() && WordByte(text[n]);
  // The boundary is tried before the delimiter, as in the tail's own order: "HDR" before "." gives
  // (3, 3). "HDR10+" before "." has no boundary, so the delimiter is taken and the result is (7,
  // 6).
  if (WordByte(lit.back()) != after) return std::make_pair(n, n);
  if (tail_ == Tail::BoundaryOrDelim && n < text.size() &&
      std::string_view("-._ ").find(text[n]) != std::string_view::npos) {
    return std::make_pair(n + 1, n);
  }
  return std::nullopt;
}

const Regex& RowAlternation::RegexOf(const Row& row) const {
  // Find is const and may run on several threads at once, so the lazy compile has to happen
  // exactly once.
  std::call_once(row.Once, [&row] { row.Re = std::make_unique<Regex>(row.Pattern); });
  return *row.Re;
}

std::optional<std::vector<std::string_view>> RowAlternation::MatchRow(const Row& row,
                                                                      std::string_view text) const {
  const Match m = FindIfAny(RegexOf(row), text);
  if (!m) return std::nullopt;
  std::vector<std::string_view> out(2 + rowGroups_ + tailGroups_);
  out[0] = m[0];
  out[1] = m[1];
  // With rows owning 1 and 2 groups, a match of the second copies m[2] and m[3] to out[3] and
  // out[4]; out[2] stays empty.
  for (std::size_t g = 0; g < row.Groups; ++g) out[2 + row.Offset + g] = m[2 + g];
  for (std::size_t g = 0; g < tailGroups_; ++g) out[2 + rowGroups_ + g] = m[2 + row.Groups + g];
  return out;
}

std::optional<std::vector<std::string_view>> RowAlternation::Find(std::string_view text) const {
  if (whole_) {
    const Match m = FindIfAny(*whole_, text);
    if (!m) return std::nullopt;
    std::vector<std::string_view> out(m.Count());
    for (std::size_t k = 0; k < m.Count(); ++k) out[k] = m[k];
    return out;
  }
  if (!any_.Possible(text, 0)) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 >= 0x80) {
    for (std::uint16_t k : nonAscii_) {
      if (!rows_[k]->Start.Possible(text, 0)) continue;
      if (auto out = MatchRow(*rows_[k], text)) return out;
    }
    return std::nullopt;
  }
  // Where the text is ASCII (the longest literal and the byte after it), literal rows are
  // compared directly.
  const std::size_t window = std::min(text.size(), longest_ + 1);
  // Under (?i) a K also matches the Kelvin sign and an S the long s, which Lower does not fold, so
  // non-ASCII text in the window goes to the regex.
  bool ascii = true;
  for (std::size_t k = 1; k < window && ascii; ++k) {
    ascii = static_cast<unsigned char>(text[k]) < 0x80;
  }
  for (const Candidate& c : byFirst_[b0]) {
    if (!c.Alone && (text.size() < 2 || !c.After.test(static_cast<unsigned char>(text[1])))) {
      continue;
    }
    const Row& row = *rows_[c.RowIndex];
    if (ascii && !row.Literal.empty()) {
      const auto lens = LiteralMatch(row, text);
      if (!lens) continue;
      std::vector<std::string_view> out(2 + rowGroups_ + tailGroups_);
      out[0] = text.substr(0, lens->first);
      out[1] = text.substr(0, lens->second);
      return out;
    }
    if (!row.Start.Possible(text, 0)) continue;
    if (auto out = MatchRow(row, text)) return out;
  }
  return std::nullopt;
}

}  // namespace tagsift::lexers
