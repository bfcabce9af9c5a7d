// The version and ID scan lexers: version numbers ("v1.2.3", "Version.10", "1.2.3") and an
// identifier in parentheses ("(XYZ12345)").
#include <memory>

#include <fmt/format.h>

#include "tagsift/lexers/common.hpp"
#include "tagsift/lexers/lexers.hpp"
#include "tagsift/regex.hpp"
#include "tagsift/text.hpp"

namespace tagsift {

using lexers::Str;

// The group name tells NewVersionLexer how to build the value: V is taken as it stands, u gets a
// "v" in front, and v makes it work from c.Text instead. So "Version.10" gives "10" and "1.2.3"
// gives "v1.2.3".
const std::vector<std::string>& VersionPatterns() {
  static const std::vector<std::string> kPatterns = {
      R"((?i)^(version[\-\._ ])?(?P<v>v[\-\._ ]?\d{1,2}(?:[\._ ]\d{1,2}[a-z]?\d*){0,3})\b)",
      R"((?i)^(version[\-\._ ])?(?P<v>v[\-\._ ]?(?:19|20)\d\d(?:[\-\._ ]?\d\d?){0,2})\b)",
      R"((?i)^(version[\-\._ ])?(?P<v>v[\-\._ ]?\d{4,10})\b)",
      R"((?i)^version[\-\._ ](?P<V>\d{2,}|\d{2}[a-z]{1,2}\d{1,2})\b)",
      R"((?i)^(?P<u>\d{1,3}\.\d{1,3}\.\d{1,16}(\.\d{1,16})?)\b)",
  };
  return kPatterns;
}

std::shared_ptr<Lexer> NewVersionLexer(const std::vector<std::string>& patterns) {
  auto match = std::make_shared<const lexers::Matcher>(patterns);
  LexFunc lex = [match](std::string_view src, std::string_view work, std::vector<Tag>& fr,
                        std::vector<Tag>&, std::size_t i, std::size_t n) {
    const NamedCapture c = (*match)(src, work, i, n);
    if (!c.Ok) return LexResult{i, n, false};
    std::string version;
    for (const auto& [name, value] : c.Pairs) {
      if (name == "V") {
        version = value;
      } else if (name == "u") {
        version = fmt::format("v{}", value);
      } else if (name == "v") {
        version = ToLower(c.Text);
        // The patterns with group v put exactly one separator after "version", so eight bytes go:
        // "version.v1.2" becomes "v1.2".
        if (version.size() > 6 && HasPrefix(version, "version")) version.erase(0, 8);
        version = Replace(version, " ", ".", -1);
      } else {
        // A pattern with another group name needs its own branch above, or it ends up here.
        lexers::UnknownGroup(name);
      }
    }
    fr.push_back(NewTag(TagType::Version, nullptr, {Str(c.Text), version}));
    return LexResult{c.I, n, true};
  };
  return lexers::MakeLexer(nullptr, std::move(lex), lexers::LexerRun::ScanNotFirst);
}

std::shared_ptr<Lexer> NewIDLexer() {
  struct State {
    // Start below is made from the same pattern. Change both together, or the first test can rule
    // out text that Body would match.
    Regex Body{R"(^([A-Z\d\-\_\. ]{2,24})\))"};
    Regex Opening{R"(\([\._ ]{0,2}$)"};
    lexers::Start Start = lexers::Start::Of(R"(^([A-Z\d\-\_\. ]{2,24})\))");
  };
  auto st = std::make_shared<State>();
  LexFunc lex = [st](std::string_view src, std::string_view work, std::vector<Tag>& fr,
                     std::vector<Tag>&, std::size_t i, std::size_t n) {
    if (!st->Start.Possible(work.substr(0, n), i)) return LexResult{i, n, false};
    // Only right after an opening parenthesis.
    if (!st->Opening.Test(src.substr(0, i))) return LexResult{i, n, false};
    // The value comes from work, where Parse has turned underscores, commas and plus signs into
    // blanks, while the covered text comes from src: "(ABC_12345)" gives the value "ABC 12345".
    const Match m = lexers::FindIfAny(st->Body, work.substr(i, n - i));
    if (!m) return LexResult{i, n, false};
    const std::string_view b = m[1];
    // Counted per byte: the classes are single ASCII characters.
    int upper = 0, digit = 0, delim = 0;
    for (char ch : b) {
      upper += ch >= 'A' && ch <= 'Z';
      digit += ch >= '0' && ch <= '9';
      delim += ch == '-' || ch == '.' || ch == '_' || ch == ' ';
    }
    // "XYZ12345" has three letters and five digits and passes, as does "12345". "2019" has too few
    // digits, "A12345" only one letter, and "AB12" only four letters and digits together.
    const bool ok =
        delim < 4 && ((upper == 0 && digit > 4) || (upper > 1 && digit > 1 && upper + digit > 4));
    if (!ok) return LexResult{i, n, false};
    // The covered text includes the closing parenthesis.
    fr.push_back(NewTag(TagType::ID, nullptr, {Str(src.substr(i, m.Len())), Str(b)}));
    return LexResult{i + m.Len(), n, true};
  };
  return lexers::MakeLexer(nullptr, std::move(lex), lexers::LexerRun::Scan);
}

}  // namespace tagsift
