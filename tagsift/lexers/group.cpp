// The group once-lexer: the release group after the last hyphen at the end of a name (or a
// group the table knows), and an "_INT" suffix after it.
#include <memory>

#include "tagsift/lexers/common.hpp"
#include "tagsift/lexers/lexers.hpp"
#include "tagsift/regex.hpp"
#include "tagsift/reutil/reutil.hpp"

namespace tagsift {

using lexers::Str;

namespace {

bool WordByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Where the first match of \b(19|20)\d{2}\b in s ends, or npos: the pattern written out,
// as it runs once per name.
std::size_t YearEnd(std::string_view s) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t p = 0; p + 4 <= s.size(); ++p) {
    if (p > 0 && WordByte(s[p - 1])) continue;
    if (!((s[p] == '1' && s[p + 1] == '9') || (s[p] == '2' && s[p + 1] == '0'))) continue;
    if (!digit(s[p + 2]) || !digit(s[p + 3])) continue;
    if (p + 4 < s.size() && WordByte(s[p + 4])) continue;
    return p + 4;
  }
  return std::string_view::npos;
}

std::string_view TrimGroup(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t_");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t_") - b + 1);
}

}  // namespace

std::shared_ptr<Lexer> NewGroupLexer() {
  struct State {
    Regex ShortName{"(?i)^[a-z_ ]{2,10}$"};
    Regex Closing{R"(^[\]\)\}])"};
    std::unique_ptr<Regex> Known;
    std::unique_ptr<Regex> Internal;
    taginfo::FinderPtr GroupFinder;
    taginfo::FinderPtr OtherFinder;
    ShortTagsPtr ShortTags;
  };
  auto st = std::make_shared<State>();
  LexInitFunc init = [st](const taginfo::Table& infos, const DelimPtr&,
                          const ShortTagsPtr& shortTags) {
    const taginfo::Rows& groups = lexers::RowsOf(infos, TagType::Group);
    const taginfo::Rows& others = lexers::RowsOf(infos, TagType::Other);
    st->Known = std::make_unique<Regex>(R"((?i)[\-\._ ]+)" + reutil::Taginfo("$", groups));
    std::vector<std::string> suffixes;
    for (const taginfo::Row& row : others) {
      if (!row->Other().empty()) suffixes.push_back(row->Other());
    }
    st->Internal = std::make_unique<Regex>("(?i)_(" + reutil::Join(false, suffixes) + ")$");
    st->GroupFinder = taginfo::Find(groups);
    st->OtherFinder = taginfo::Find(others);
    st->ShortTags = shortTags;
  };
  LexFunc lex = [st](std::string_view src, std::string_view work, std::vector<Tag>&,
                     std::vector<Tag>& bk, std::size_t i, std::size_t n) {
    if (src.substr(i, n - i).find('_') != std::string_view::npos) {
      if (const Match m = lexers::FindIfAny(*st->Internal, src.substr(i, n - i))) {
        bk.push_back(NewTag(TagType::Other, st->OtherFinder, {Str(m[0]), Str(m[1])}));
        n -= m.Len();
      }
    }
    if (const Match m = lexers::FindIfAny(*st->Known, src.substr(i, n - i))) {
      bk.push_back(NewTag(TagType::Group, st->GroupFinder, {Str(m[0]), Str(m[1])}));
      return LexResult{i, n - m.Len(), true};
    }
    // Hyphens before the first year belong to the title ("Spider-Man.2002...").
    const std::size_t year = YearEnd(work.substr(i, n - i));
    const std::size_t p = year == std::string_view::npos ? i : i + year;
    std::size_t h = work.substr(p, n - p).rfind('-');
    if (h == std::string_view::npos) return LexResult{i, n, true};
    h += p;
    const std::string_view c = src.substr(h + 1, n - h - 1);
    const std::string_view t = TrimGroup(c);
    const bool plain = c.find_first_of(" _.()[]{}+") == std::string_view::npos;
    if (t.empty() || !(plain || (c.size() <= 14 && st->ShortName.Test(t)))) {
      return LexResult{i, n, true};
    }
    // A common tag word after the hyphen ("-DTS") is no group; nor is anything before a
    // closing bracket that was taken off the end.
    if (st->ShortTags && st->ShortTags->Contains(t)) return LexResult{i, n, true};
    if (!bk.empty() && st->Closing.Test(bk.back().Text())) return LexResult{i, n, true};
    bk.push_back(NewTag(TagType::Group, nullptr, {Str(c), Str(t)}));
    bk.push_back(NewTag(TagType::Delim, nullptr, {Str(src.substr(h, 1)), "-"}));
    return LexResult{i, h, true};
  };
  return lexers::MakeLexer(std::move(init), std::move(lex), lexers::LexerRun::Once);
}

}  // namespace tagsift
