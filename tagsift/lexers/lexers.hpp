#pragma once
// The built-in lexers of the release-name parser. Once-lexers peel surrounding whitespace,
// a file extension, bracketed metadata and the release group off the ends of a name; scan
// lexers are tried in a fixed order at the start of every word.
#include <memory>
#include <string>
#include <vector>

#include "tagsift/lex.hpp"
#include "tagsift/types.hpp"

namespace tagsift {

// Once-lexers.
std::shared_ptr<Lexer> NewTrimWhitespaceLexer();
std::shared_ptr<Lexer> NewExtLexer();
// rows: groups of four texts (key, open, close, pattern); stops the program when the count
// is not a multiple of 4 or a pattern has other than 1 or 2 capture groups.
std::shared_ptr<Lexer> NewMetaLexer(const std::vector<std::string>& rows);
std::shared_ptr<Lexer> NewGroupLexer();

// Scan lexers built from the table rows of one kind.
std::shared_ptr<Lexer> NewRegexpLexer(TagType kind, bool caseInsensitive);
std::shared_ptr<Lexer> NewRegexpSourceLexer(TagType kind, bool caseInsensitive);
std::shared_ptr<Lexer> NewAudioLexer();
std::shared_ptr<Lexer> NewGenreLexer();

// Scan lexers over fixed pattern lists (named groups say what each part is).
std::shared_ptr<Lexer> NewSeriesLexer(const std::vector<std::string>& patterns);
std::shared_ptr<Lexer> NewEpisodeLexer();
std::shared_ptr<Lexer> NewDiscSourceYearLexer(const std::vector<std::string>& patterns);
std::shared_ptr<Lexer> NewDiscLexer(const std::vector<std::string>& patterns);
std::shared_ptr<Lexer> NewDateLexer(const std::vector<std::string>& patterns);
// The one lexer that waits for the scan's first non-delimiter tag.
std::shared_ptr<Lexer> NewVersionLexer(const std::vector<std::string>& patterns);
std::shared_ptr<Lexer> NewIDLexer();

// The arguments the built-in list passes.
const std::vector<std::string>& MetaRows();
const std::vector<std::string>& SeriesPatterns();
const std::vector<std::string>& DiscSourceYearPatterns();
const std::vector<std::string>& DiscPatterns();
const std::vector<std::string>& DatePatterns();
const std::vector<std::string>& VersionPatterns();

// The 28 built-in lexers: 4 once-lexers, then 24 scan lexers in the order that decides
// which family wins when several could claim the same text.
std::vector<std::shared_ptr<Lexer>> BuiltinLexers();

}  // namespace tagsift
