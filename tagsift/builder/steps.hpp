#pragma once
// The steps of building a Release from a name's tags, in the order Build runs them.
// Each step works only on the release it is given (its tags included); the builder's
// compiled patterns and finders are shared, read-only, between threads.
#include <memory>

#include "tagsift/regex.hpp"
#include "tagsift/release.hpp"
#include "tagsift/taginfo/taginfo.hpp"

namespace tagsift::builder {

// The expressions the title step uses, compiled once per process.
struct Patterns {
  Regex Missing{R"(\b[A-Z][\. ][A-Z](?:[\. ][A-Z])*[\. ]?\b)"};  // spaced or dotted initials
  Regex Bad{R"([^A-Z][-\. ][A-Z]\.($|[^A-Z]))"};                 // a stray dotted initial
  Regex Fix{R"(([A-Z])\.)"};
  Regex Spaces{R"(\s+)"};
  Regex Ellips{R"(\.{3,})"};
  Regex Plus{R"((\+))"};
  Regex Sum{R"((?i)^[a-f0-9]{8}$)"};
  Regex Digits{R"(^\d+$)"};
  Regex DigPre{R"(^\d+)"};
  Regex DigSuf{R"(\d+$)"};
};

// Finders the tag fixes re-type with; empty (null) in a builder made without a table.
struct Finders {
  taginfo::FinderPtr Container;
  taginfo::FinderPtr Audio;
};

// Steps 1 to 5 share each tag's table look-up through one TagFacts per build.
class TagFacts;

// 1. Re-types tags that sit inside the title but look like technical markers.
void Init(Release& r, const Finders& finders, TagFacts& facts);
// 2. Copies each tag's value into its field; back-fills the date parts.
void Collect(Release& r, TagFacts& facts);
// 3. The release type (may revert platform/arch words when allowRevert).
Type Inspect(Release& r, bool allowRevert, TagFacts& facts);
// 4. A magazine's month from the word before its year.
void SpecialDate(Release& r);
// 5. Clears values of tags whose row belongs exclusively to another type.
void Unset(Release& r, TagFacts& facts);
// 6. Artist, Title, Subtitle, Alt; returns the position after the last tag a title took.
int Titles(const Patterns& p, Release& r);
// 7. Files the leftover Text tags from position pos; the last may become Sum or Group.
void Unused(const Patterns& p, Release& r, int pos);
// 8. A name led by a bracketed word and left without a group ("[Grp] Show - 05 [1080p]") has
// its group there, as fansub releases are named, rather than a site.
void LeadingGroup(Release& r);

// Replaces the tag at i by its Text copy (kept values, remembered kind and finder).
void MakeText(Release& r, std::size_t i);

}  // namespace tagsift::builder
