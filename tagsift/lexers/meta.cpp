// The metadata once-lexer: bracketed items at either end of a name ("[REQ]", a site name,
// a checksum, a password), with the delimiters between them.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "tagsift/fatal.hpp"
#include "tagsift/lexers/common.hpp"
#include "tagsift/lexers/lexers.hpp"
#include "tagsift/normalize.hpp"
#include "tagsift/regex.hpp"
#include "tagsift/text.hpp"

namespace tagsift {

using lexers::Str;

namespace {

struct MetaRow {
  std::string Key;  // "" for a row that takes its key from the name
  std::string Open;
  std::string Close;
  std::unique_ptr<Regex> Front;  // anchored at the start of the stretch
  std::unique_ptr<Regex> Back;   // anchored at its end
  bool TwoGroups = false;
};

struct MetaHit {
  std::size_t Len = 0;
  std::string Whole;
  std::string Key;
  std::string Value;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

struct MetaState {
  std::vector<MetaRow> Rows;
  // Which single bytes the parser's delimiter-run pattern matches.
  std::array<bool, 256> Delims{};
  ShortTagsPtr ShortTags;

  bool DelimByte(std::string_view src, std::size_t p) const {
    return Delims[static_cast<unsigned char>(src[p])];
  }

  // The first row accepted at the front (or back) of the stretch; every key a row matched
  // with is remembered in seen, accepted or not.
  std::optional<MetaHit> TryRows(std::string_view stretch, bool atFront,
                                 std::vector<std::string>& seen) const {
    for (const MetaRow& row : Rows) {
      // The body starts with blanks or the open text and ends with blanks or the close text.
      const char edge = atFront ? stretch.front() : stretch.back();
      const std::string& bracket = atFront ? row.Open : row.Close;
      if (!bracket.empty() && !IsBlank(edge) &&
          edge != (atFront ? bracket.front() : bracket.back())) {
        continue;
      }
      const Match m = lexers::FindIfAny(*(atFront ? row.Front : row.Back), stretch);
      if (!m) continue;
      MetaHit hit{m.Len(), Str(m[0]), row.TwoGroups ? Str(m[1]) : row.Key,
                  Str(m[row.TwoGroups ? 2 : 1])};
      const bool shortTag =
          row.Open.size() == 1 && ShortTags && ShortTags->Contains(ToUpper(hit.Value));
      const bool wasSeen = std::find(seen.begin(), seen.end(), hit.Key) != seen.end();
      const bool blank = hit.Value.find_first_of("\t\r\n\f +") != std::string::npos;
      if (!wasSeen) seen.push_back(hit.Key);
      if (!wasSeen && !shortTag && !blank) return hit;
    }
    return std::nullopt;
  }
};

Tag MetaTag(MetaHit hit) {
  return NewTag(TagType::Meta, nullptr,
                {std::move(hit.Whole), std::move(hit.Key), std::move(hit.Value)});
}

Tag DelimTag(const std::string& run) { return NewTag(TagType::Delim, nullptr, {run, run}); }

}  // namespace

const std::vector<std::string>& MetaRows() {
  static const std::vector<std::string> kRows = {
      "",     "[[",  "]]",  R"(([a-zA-Z][a-zA-Z0-9_]{0,15}):\s*([^ \t\]]{1,32}))",
      "req",  "[",   "]",   "(REQ(?:UEST)?)",
      "req",  "(",   ")",   "(REQ(?:UEST)?)",
      "req",  "{",   "}",   "(REQ(?:UEST)?)",
      "sum",  "[",   "]",   "([0-9A-F]{8})",
      "site", "[",   "]",   R"(([^ \t\]]{1,32}))",
      "site", "-={", "}=-", R"(([^ \t\}]{1,32}))",
      "pass", "{{",  "}}",  R"(([^ \t\}]{1,32}))",
  };
  return kRows;
}

std::shared_ptr<Lexer> NewMetaLexer(const std::vector<std::string>& rows) {
  if (rows.size() % 4 != 0) Fatal("must be divisible by 4");
  auto st = std::make_shared<MetaState>();
  for (std::size_t k = 0; k < rows.size(); k += 4) {
    MetaRow row{rows[k], rows[k + 1], rows[k + 2], nullptr, nullptr, false};
    const std::string body =
        "\\s*\\Q" + row.Open + "\\E\\s*" + rows[k + 3] + "\\s*\\Q" + row.Close + "\\E\\s*";
    row.Front = std::make_unique<Regex>("^" + body);
    row.Back = std::make_unique<Regex>(body + "$");
    const int groups = row.Front->NumGroups();
    if (groups != 1 && groups != 2) Fatal("must have exactly 1 or 2 capture groups");
    row.TwoGroups = groups == 2;
    st->Rows.push_back(std::move(row));
  }
  LexInitFunc init = [st](const taginfo::Table&, const DelimPtr& delim,
                          const ShortTagsPtr& shortTags) {
    for (int b = 0; b < 256; ++b) {
      const std::string one(1, static_cast<char>(b));
      st->Delims[static_cast<std::size_t>(b)] =
          delim ? delim->Test(one) : IsAnyDelim(static_cast<unsigned char>(b));
    }
    st->ShortTags = shortTags;
  };
  LexFunc lex = [st](std::string_view src, std::string_view, std::vector<Tag>& fr,
                     std::vector<Tag>& bk, std::size_t i, std::size_t n) {
    std::vector<std::string> seen;  // shared by both passes
    // The delimiters passed over since the last item: src[i - pending, i) at the front,
    // src[n, n + pending) at the back. Counted, not copied byte by byte, so that a long
    // run costs no more than its length.
    std::size_t pending = 0;
    while (i < n) {
      if (std::optional<MetaHit> hit = st->TryRows(src.substr(i, n - i), true, seen)) {
        if (pending != 0) fr.push_back(DelimTag(Str(src.substr(i - pending, pending))));
        i += hit->Len;
        fr.push_back(MetaTag(std::move(*hit)));
        pending = 0;
      } else if (st->DelimByte(src, i)) {
        ++i;
        ++pending;
      } else {
        break;
      }
    }
    // Delimiters that no metadata follows stay for the scan.
    i -= pending;
    pending = 0;
    while (i < n) {
      if (std::optional<MetaHit> hit = st->TryRows(src.substr(i, n - i), false, seen)) {
        if (pending != 0) bk.push_back(DelimTag(Str(src.substr(n, pending))));
        n -= hit->Len;
        bk.push_back(MetaTag(std::move(*hit)));
        pending = 0;
      } else if (st->DelimByte(src, n - 1)) {
        --n;
        ++pending;
      } else {
        break;
      }
    }
    // Trailing delimiters come off the end whether metadata follows them or not.
    if (pending != 0) bk.push_back(DelimTag(Str(src.substr(n, pending))));
    return LexResult{i, n, true};
  };
  return lexers::MakeLexer(std::move(init), std::move(lex), lexers::LexerRun::Once);
}

}  // namespace tagsift
