#pragma once
// The tag-information table: one row per known tag (codec, source, platform, group, ...)
// with its canonical text, title, recognising expression and the release type it hints at.
// Rows are filed by lower-case kind name, in file order; order matters because finders
// and the lexers' alternations take the first row that matches.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tagsift/expected.hpp"
#include "tagsift/types.hpp"

namespace tagsift::taginfo {

class RowMatcher;

class Taginfo {
 public:
  const std::string& Tag() const { return tag_; }
  const std::string& Title() const { return title_; }
  const std::string& Regexp() const { return regexp_; }
  const std::string& Other() const { return other_; }
  tagsift::Type Type() const { return typ_; }
  bool Excl() const { return excl_; }
  // The recognising expression: Regexp, or the tag taken literally when there is none.
  std::string RE() const;
  // Whether the whole text matches, ignoring case unless the expression says otherwise.
  bool Match(std::string_view text) const;

 private:
  friend Expected<Taginfo> New(const std::vector<std::string>& fields);
  friend Expected<Taginfo> NewRow(const std::vector<std::string>& fields, bool check);

  std::string tag_;
  std::string title_;
  std::string regexp_;
  std::string other_;
  tagsift::Type typ_ = tagsift::Type::Unknown;
  bool excl_ = false;
  std::shared_ptr<const RowMatcher> re_;
};

using Row = std::shared_ptr<const Taginfo>;
using Rows = std::vector<Row>;
// Kind name ("codec", "source", ...) to the kind's rows in file order.
using Table = std::map<std::string, Rows, std::less<>>;

// A row from the six fields Tag, Title, Regexp, Other, ReleaseType, TypeExclusive.
Expected<Taginfo> New(const std::vector<std::string>& fields);

// A table from CSV text with the header Type,Tag,Title,Regexp,Other,ReleaseType,
// TypeExclusive. All or nothing: the first problem is the error.
Expected<Table> Load(std::istream& in);
Expected<Table> LoadBytes(std::string_view data);

// The embedded table with the rows of each extra table appended, kind by kind.
Table All(const std::vector<Table>& extras = {});

// The embedded table's CSV text.
std::string_view EmbeddedCSV();

// The rows of a kind; empty when the table has none.
const Rows& RowsOf(const Table& table, std::string_view kind);

class FinderSet;

// Looks a text up among rows: the first row, in order, whose expression matches it whole.
class Finder {
 public:
  explicit Finder(taginfo::Rows rows);
  ~Finder();
  Finder(const Finder&) = delete;
  Finder& operator=(const Finder&) = delete;

  const Taginfo* operator()(std::string_view text) const;
  const taginfo::Rows& Rows() const { return rows_; }

 private:
  const Taginfo* Lookup(std::string_view text) const;

  taginfo::Rows rows_;
  // Names this finder in each thread's cache of answers; never reused.
  std::uint64_t id_;
  // All rows' expressions in one pass, made on first use.
  mutable std::once_flag once_;
  mutable std::unique_ptr<FinderSet> set_;
};

using FinderPtr = std::shared_ptr<const Finder>;

FinderPtr Find(Rows rows);

// Makes a release-type name usable in the ReleaseType column. The names of all release
// types ("" for the unknown type, "app" ... "series") are known from the start.
void RegisterType(std::string_view name, tagsift::Type type);

}  // namespace tagsift::taginfo
