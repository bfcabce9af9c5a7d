#pragma once
// Assembling one title from a stretch of tags, and the text helpers the title rules share.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "tagsift/builder/steps.hpp"
#include "tagsift/release.hpp"
#include "tagsift/tag.hpp"

namespace tagsift::builder {

using Kinds = std::initializer_list<TagType>;

struct Taken {
  std::string Text;
  int Count = 0;  // tags the title took from the start of the stretch
};

// The title that starts the stretch: tags of the kinds with dots read as spaces, joined by
// what the delimiters between them contribute; a bracket-like delimiter or any tag of
// another kind ends it.
Taken Title(const Patterns& p, std::span<const Tag> tags, Kinds kinds);

// What the Delim tag at position i of the stretch, whose text is text, contributes inside
// a title. A lone "." stays between single capitals or single digits (S.W.A.T, 2.0) and
// reads as a space between words.
std::string DelimInTitle(std::string_view text, std::span<const Tag> tags, std::size_t i,
                         Kinds kinds);

bool IsKind(const Tag& t, Kinds kinds);

// Trimming with a delimiter predicate.
using DelimTest = bool (*)(char32_t);
std::string TrimLeft(std::string_view s, DelimTest pred);
std::string TrimRight(std::string_view s, DelimTest pred);
std::string Trim(std::string_view s, DelimTest pred);

// Where a text splits into two parts.
struct Split {
  std::size_t At = std::string_view::npos;  // start of the separator
  std::size_t Size = 0;                     // length of the separator
  explicit operator bool() const { return At != std::string_view::npos; }
};

// The first separator of the list that occurs in s, at its first (or last) occurrence.
Split FindSeparator(std::string_view s, std::initializer_list<std::string_view> seps, bool last);

// Small views of a release's tags.
std::span<const Tag> TagsFrom(const Release& r, std::size_t pos);
// Position of the first tag of the kinds at or after pos; the tag count when none.
std::size_t FirstOf(const Release& r, Kinds kinds, std::size_t pos = 0);

// The title rules of the types that need more than one title (each returns the position
// after the last tag a title took).
int MovieTitles(const Patterns& p, Release& r);
int MusicTitles(const Patterns& p, Release& r);
int BookTitles(const Patterns& p, Release& r);

}  // namespace tagsift::builder
