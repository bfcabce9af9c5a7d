// The date scan lexer: years and full dates in several written orders, each part checked
// against the form its group name stands for.
#include <array>
#include <memory>

#include <fmt/format.h>

#include "tagsift/lexers/common.hpp"
#include "tagsift/lexers/lexers.hpp"
#include "tagsift/text.hpp"

namespace tagsift {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int Number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// 1 to 12 for a month name (full == true) or its three-letter abbreviation; 0 otherwise.
int MonthOf(std::string_view s, bool full) {
  const std::string lower = ToLower(s);
  for (std::size_t k = 0; k < kMonths.size(); ++k) {
    const std::string_view name = full ? kMonths[k] : kMonths[k].substr(0, 3);
    if (lower == name) return static_cast<int>(k) + 1;
  }
  return 0;
}

struct DateParts {
  int Year = 0;
  int Month = 0;
  int Day = 0;
};

// Reads one named value into parts; false when it does not have the form its name asks.
bool ReadPart(std::string_view name, std::string_view value, DateParts& parts) {
  std::string yy;
  if (name == "YY") {
    yy = "20" + std::string(value);
    name = "2006";
    value = yy;
  }
  if (name == "2006") {
    if (value.size() != 4 || !Digits(value)) return false;
    parts.Year = Number(value);
  } else if (name == "06") {
    if (value.size() != 2 || !Digits(value)) return false;
    const int y = Number(value);
    parts.Year = y >= 69 ? 1900 + y : 2000 + y;
  } else if (name == "01" || name == "_1") {
    const bool form = name == "01" ? value.size() == 2
                                   : value.size() >= 2 && value.size() <= 3 && value[0] == '_';
    if (!form) return false;
    const std::string_view d = name == "01" ? value : value.substr(1);
    if (!Digits(d) || Number(d) < 1 || Number(d) > 12) return false;
    parts.Month = Number(d);
  } else if (name == "Jan" || name == "January") {
    parts.Month = MonthOf(value, name == "January");
    if (parts.Month == 0) return false;
  } else if (name == "02") {
    if (value.size() != 2 || !Digits(value) || Number(value) < 1 || Number(value) > 31) {
      return false;
    }
    parts.Day = Number(value);
  } else if (name == "_2") {
    std::string_view d = value;
    if (!d.empty() && d[0] == ' ') d.remove_prefix(1);
    if (d.empty() || d.size() > 2 || !Digits(d) || Number(d) < 1 || Number(d) > 31) return false;
    parts.Day = Number(d);
  } else {
    lexers::UnknownGroup(name);
  }
  return true;
}

// "2012.16.02" is 16 February 2012: a dotted year, day and month, read so when the middle
// number cannot be a month and the last can. Not at the very end of a name, where three
// such numbers are as often a version or a count.
bool YearDayMonth(const NamedCapture& c, std::size_t n, DateParts& parts) {
  if (c.Pairs.size() != 3 || c.Pairs[0].first != "2006" || c.Pairs[1].first != "01" ||
      c.Pairs[2].first != "02" || c.I >= n) {
    return false;
  }
  const std::string_view text = c.Text;
  if (text.size() != 10 || text[4] != '.' || text[7] != '.') return false;
  DateParts swapped;
  if (!ReadPart("2006", c.Pairs[0].second, swapped) ||
      !ReadPart("01", c.Pairs[2].second, swapped) || !ReadPart("02", c.Pairs[1].second, swapped) ||
      swapped.Day <= 12) {
    return false;
  }
  parts = swapped;
  return true;
}

}  // namespace

const std::vector<std::string>& DatePatterns() {
  static const std::vector<std::string> kPatterns = {
      R"((?i)^(?P<2006>(?:19|20)\d{2})(?:[\-\._ ](?P<01>\d{2})[\-\._ ](?P<02>\d{2}))?\b)",
      R"((?i)^(?P<2006>(?:19|20)\d{2})?:[\-\._ ](?P<01>\d{2})\b)",
      R"((?i)^(?P<01>\d{2})[\-\._ ](?P<02>\d{2})[\-\._ ](?P<2006>(?:19|20)\d{2})\b)",
      R"((?i)^(?:(?P<_2>\d{1,2})(?:th|st|nd|rd)?[\-\._ ])?)"
      R"((?P<Jan>Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[\-\._ ])"
      R"((?P<2006>(?:19|20)\d{2})\b)",
      R"((?i)^(?P<_2>\d{1,2})[\-\._ ])"
      R"((?P<January>January|February|March|April|May|June|July|August|September|October|)"
      R"(November|December)[\-\._ ](?P<2006>(?:19|20)\d{2})\b)",
      R"((?i)^(?P<Jan>Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[\-\._ ])"
      R"((?P<_2>\d{1,2})[\-\._ ](?P<2006>(?:19|20)\d{2})\b)",
      R"((?i)^(?P<YY>[12]\d)[\-\._ ](?P<01>\d\d?)[\-\._ ](?P<02>\d\d?)\b)",
  };
  return kPatterns;
}

std::shared_ptr<Lexer> NewDateLexer(const std::vector<std::string>& patterns) {
  auto match = std::make_shared<const lexers::Matcher>(patterns);
  LexFunc lex = [match](std::string_view src, std::string_view work, std::vector<Tag>& fr,
                        std::vector<Tag>&, std::size_t i, std::size_t n) {
    // The first pattern that matches decides, even when its parts turn out invalid.
    const NamedCapture c = (*match)(src, work, i, n);
    if (!c.Ok) return LexResult{i, n, false};
    DateParts parts;
    bool year = false, month = false, day = false;
    for (const auto& [name, value] : c.Pairs) {
      if (!ReadPart(name, value, parts)) {
        if (!YearDayMonth(c, n, parts)) return LexResult{i, n, false};
        year = month = day = true;
        break;
      }
      year = year || name == "2006" || name == "06" || name == "YY";
      month = month || name == "01" || name == "_1" || name == "Jan" || name == "January";
      day = day || name == "02" || name == "_2";
    }
    fr.push_back(NewTag(TagType::Date, nullptr,
                        {lexers::Str(c.Text), year ? fmt::format("{}", parts.Year) : "",
                         month ? fmt::format("{:02}", parts.Month) : "",
                         day ? fmt::format("{:02}", parts.Day) : ""}));
    return LexResult{c.I, n, true};
  };
  return lexers::MakeLexer(nullptr, std::move(lex), lexers::LexerRun::Scan);
}

}  // namespace tagsift
