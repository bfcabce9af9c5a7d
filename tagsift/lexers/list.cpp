#include "tagsift/lexers/lexers.hpp"

namespace tagsift {

std::vector<std::shared_ptr<Lexer>> BuiltinLexers() {
  return {
      // Once, in this order: whitespace, then an extension at the very end, then metadata
      // at both ends, and only then the group at the end of what remains.
      NewTrimWhitespaceLexer(),
      NewExtLexer(),
      NewMetaLexer(MetaRows()),
      NewGroupLexer(),
      // At each word the earlier lexer wins: a size before a platform, source or
      // resolution; a series marker before a disc, date or version; a disc before a date.
      NewRegexpLexer(TagType::Size, true),
      NewRegexpLexer(TagType::Platform, true),
      NewRegexpLexer(TagType::Arch, true),
      NewRegexpLexer(TagType::Source, true),
      NewRegexpLexer(TagType::Resolution, true),
      NewRegexpSourceLexer(TagType::Collection, true),
      NewSeriesLexer(SeriesPatterns()),
      NewDiscSourceYearLexer(DiscSourceYearPatterns()),
      NewDiscLexer(DiscPatterns()),
      NewDateLexer(DatePatterns()),
      NewVersionLexer(VersionPatterns()),
      NewRegexpSourceLexer(TagType::Codec, true),
      NewRegexpSourceLexer(TagType::HDR, true),
      NewAudioLexer(),
      NewRegexpLexer(TagType::Channels, true),
      NewRegexpLexer(TagType::Other, true),
      NewRegexpLexer(TagType::Cut, true),
      NewRegexpLexer(TagType::Edition, true),
      // The language rows switch case folding on where they want it.
      NewRegexpLexer(TagType::Language, false),
      NewRegexpLexer(TagType::Region, true),
      NewRegexpLexer(TagType::Container, true),
      NewGenreLexer(),
      NewIDLexer(),
      NewEpisodeLexer(),
  };
}

}  // namespace tagsift
