/*
 * Holds one typed piece of a release name as a list of strings and derives its printed forms on
 * demand. Normalize() picks the form by the current kind; most kinds go through NormalizeText,
 * which asks the finder for a row and then fills in the placeholder values. Info, Format and Match
 * build on that result. Re-typing copies the tag and keeps its values, and the remembered former
 * kind still steers how Text() prints. Values are reached mainly through Slot, which checks the
 * index.
 */
#include "tagsift/tag.hpp"

#include "tagsift/fatal.hpp"
#include "tagsift/regex.hpp"
#include "tagsift/text.hpp"

namespace tagsift {

// Two values are the minimum for every kind, because v[0] and v[1] are read whatever the kind.
// Kinds that need more are not checked here: a date with only a year is noticed when Date() asks
// Slot for value 2.
Tag NewTag(tagsift::TagType typ, taginfo::FinderPtr f, std::vector<std::string> v) {
  if (v.size() < 2) Fatal("must provide at least 2 values to NewTag");
  Tag t;
  t.typ_ = typ;
  t.v_ = std::move(v);
  t.f_ = std::move(f);
  return t;
}

const std::string& Tag::Slot(std::size_t k) const {
  if (k >= v_.size()) {
    Fatal(fmt::format("{} tag {} has no value {}", String(typ_), QuoteList(v_), k));
  }
  return v_[k];
}

std::int64_t Tag::Number(std::size_t k) const { return Atoi(Slot(k)); }

std::span<const std::string> Tag::Placeholders() const {
  // subspan must not start past the end, so the offset is capped at the size; a tag with two
  // values has no placeholders.
  return std::span<const std::string>(v_).subspan(2 <= v_.size() ? 2 : v_.size());
}

std::string Tag::Normalized() const { return NormalizeText(Slot(1), Placeholders()); }

// Only one step is remembered: a second As overwrites the kind and finder that the first one
// saved.
Tag Tag::As(tagsift::TagType typ, taginfo::FinderPtr f) const {
  Tag t = *this;
  t.prev_ = typ_;
  t.prevf_ = f_;
  t.typ_ = typ;
  t.f_ = std::move(f);
  return t;
}

// The memory is cleared as it is used, so a second Revert, or one on a tag never re-typed, yields
// a Whitespace tag without a finder.
Tag Tag::Revert() const {
  Tag t = *this;
  t.typ_ = prev_;
  t.f_ = prevf_;
  t.prev_ = tagsift::TagType::Whitespace;
  t.prevf_ = nullptr;
  return t;
}

bool Tag::Was(std::initializer_list<tagsift::TagType> kinds) const {
  return tagsift::Is(prev_, kinds);
}

const taginfo::Taginfo* Tag::Info() const {
  if (!f_) return nullptr;
  // The lookup uses the normalized text, not the raw v[1], so a row is found only if its
  // expression also matches the canonical form.
  return (*f_)(Normalize());
}

tagsift::Type Tag::InfoType() const {
  const taginfo::Taginfo* info = Info();
  return info ? info->Type() : tagsift::Type::Unknown;
}

bool Tag::InfoExcl() const {
  const taginfo::Taginfo* info = Info();
  return info ? info->Excl() : false;
}

namespace {

std::string FillPlaceholders(std::string s, std::span<const std::string> values) {
  // Values only land where a "$n" was, so text without "$" stays as it is.
  if (values.empty() || s.find('$') == std::string::npos) return s;
  // Placeholders count from 1 while values count from 0: "Part $1" with the single value "3"
  // becomes "Part 3".
  for (std::size_t i = 0; i < values.size(); ++i) {
    s = Replace(s, fmt::format("${}", i + 1), values[i], -1);
  }
  return s;
}

}  // namespace

std::string Tag::InfoTitle() const {
  const taginfo::Taginfo* info = Info();
  if (!info) return "";
  return FillPlaceholders(info->Title(), Placeholders());
}

std::string Tag::NormalizeText(std::string_view s,
                               std::span<const std::string> placeholders) const {
  if (!f_) return std::string(s);
  std::string out(s);
  // When no row matches, s itself is kept and still has its placeholders filled.
  if (const taginfo::Taginfo* info = (*f_)(s)) out = info->Tag();
  return FillPlaceholders(std::move(out), placeholders);
}

// A date or series turned into text must give back the full covered stretch, since its v[1] is
// only the year or the season. Former channels are rebuilt with their dot.
std::string Tag::Text() const {
  if (tagsift::Is(prev_, {tagsift::TagType::Date, tagsift::TagType::Series})) return Slot(0);
  if (prev_ == tagsift::TagType::Channels) return Channels();
  return Slot(1);
}

std::string Tag::TextReplace(std::string_view from, std::string_view to, int n) const {
  // Channels skip the replacement, so the dot in "5.1" survives a caller that swaps dots for
  // blanks.
  if (prev_ == tagsift::TagType::Channels) return Text();
  return Replace(Text(), from, to, n);
}

std::string Tag::Normalize() const {
  using enum tagsift::TagType;
  // clang-format off
  switch (typ_) {
    case Whitespace: case Delim: case Version: case Group:
      return Slot(1);
    case Text:
      return this->Text();
    case Platform: case Arch: case Source: case Resolution: case Collection: case Codec:
    case HDR: case Audio: case Cut: case Edition: case Language: case Region: case Container:
    case Genre: case ID:
      return Normalized();
    // Month and day must both be non-zero to be printed: 2021, 3, 9 gives "2021-03-09", but 2021,
    // 3, 0 gives "2021".
    case Date: {
      const auto [y, m, d] = this->Date();
      if (m != 0 && d != 0) return fmt::format("{}-{:02}-{:02}", y, m, d);
      return std::to_string(y);
    }
    // Only the first episode is printed: 1 and 5 give "S01E05", while 2 and 0 give "S02".
    // Episodes() has the others.
    case Series: {
      const auto [s, e] = this->Series();
      if (e != 0) return fmt::format("S{:02}E{:02}", s, e);
      return fmt::format("S{:02}", s);
    }
    case Disc: return this->Disc();
    case Channels: return this->Channels();
    case Other: return this->Other();
    case Size: return this->Size();
    case Meta: {
      const std::string& key = Slot(1);
      // Read before the key is examined, so even "req", which prints no value, needs a third value
      // in the tag.
      const std::string& value = Slot(2);
      if (key == "req") return "[REQ]";
      if (key == "sum" || key == "site") return "[" + value + "]";
      if (key == "pass") return "{{" + value + "}}";
      return "[[" + key + ":" + value + "]]";
    }
    case Ext: return this->Ext();
  }
  // clang-format on
  return "";
}

std::tuple<std::int64_t, std::int64_t, std::int64_t> Tag::Date() const {
  return {Number(1), Number(2), Number(3)};
}

std::pair<std::int64_t, std::int64_t> Tag::Series() const { return {Number(1), Number(2)}; }

std::vector<std::int64_t> Tag::Episodes() const {
  std::vector<std::int64_t> out;
  for (std::size_t k = 2; k < v_.size(); ++k) {
    if (const std::int64_t e = Atoi(v_[k]); e != 0) out.push_back(e);
  }
  return out;
}

// With the number 2, kind "S" gives "2DiSCS", "X" gives "2x", "CD" gives "CD2", and a kind not
// named here gives "D02".
std::string Tag::Disc() const {
  const std::string& kind = Slot(1);
  const std::int64_t n = Number(2);
  if (kind == "S") return fmt::format("{}DiSCS", n);
  if (kind == "X") return fmt::format("{}x", n);
  if (kind == "CD" || kind == "DVD") return fmt::format("{}{}", kind, n);
  return fmt::format("D{:02}", n);
}

// Keeps only the digits and puts a dot after the first one, so "5.1" and "51" both become "5.1".
std::string Tag::Channels() const {
  std::string digits;
  for (char c : NormalizeText(Slot(1), {})) {
    if (c >= '0' && c <= '9') digits += c;
  }
  if (digits.empty()) return "";
  return digits.substr(0, 1) + "." + digits.substr(1);
}

std::string Tag::Other() const {
  std::string s = Normalized();
  std::string upper = ToUpper(s);
  if (upper == "19XX" || upper == "20XX") return upper;
  return s;
}

// Upper-casing comes first, then each "I" is lowered again: "4.7gib" goes through "4.7GIB" to
// "4.7GiB".
std::string Tag::Size() const { return Replace(ToUpper(Normalized()), "I", "i", -1); }

std::pair<std::string, std::string> Tag::Meta() const { return {Slot(1), Slot(2)}; }

std::string Tag::Ext() const { return ToLower(Slot(1)); }

bool Tag::SingleEp() const {
  if (typ_ != tagsift::TagType::Series) return false;
  const auto [s, e] = this->Series();
  // The season must be empty as text, not just zero, so a written season "0" does not count as a
  // bare episode.
  return s == 0 && e != 0 && Slot(1).empty() && Slot(2) == Slot(0);
}

std::string Tag::Format(char verb) const {
  // clang-format off
  switch (verb) {
    case 'o':
      return Slot(0);
    case 's': case 'r':
      return Normalize();
    case 'e':
      return fmt::format("<{}:{}>", String(typ_), Escape(Normalize()));
    case 'q':
      return QuoteList(v_);
    case 'v':
      // Leaves out the covered text v[0]; stepping past the first element relies on NewTag's
      // minimum.
      return fmt::format("{}:{}", String(typ_),
                         QuoteList(std::vector<std::string>(v_.begin() + 1, v_.end())));
    default:
      return "";
  }
  // clang-format on
}

bool Tag::Match(std::string_view pattern, char verb,
                std::initializer_list<tagsift::TagType> kinds) const {
  // Kinds are tested before the empty pattern, so an empty pattern still fails on a tag of the
  // wrong kind.
  if (kinds.size() != 0 && !Is(kinds)) return false;
  if (pattern.empty()) return true;
  std::string want(pattern);
  if (verb == 's' && f_) {
    if (const taginfo::Taginfo* info = (*f_)(want)) want = info->Tag();
  }
  const std::string got = Format(verb);
  if (verb == 'r') return Regex(want).Test(got);
  return got == want;
}

}  // namespace tagsift
