/*
 * Loads the tag table from CSV text, turns each record into a shared, unchanging row, and finds
 * the row that matches a text. Loading runs through Load and NewRow, which resolve the
 * release-type name in a registry guarded by a mutex, so a new name must be registered before a
 * table using it is loaded. All joins extra tables to the embedded one. A Finder compiles its
 * rows' expressions on first lookup and answers short texts from a per-thread cache.
 */
#include "tagsift/taginfo/taginfo.hpp"

#include <fmt/format.h>

#include <atomic>
#include <functional>
#include <istream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "tagsift/fatal.hpp"
#include "tagsift/regex.hpp"
#include "tagsift/taginfo/csv.hpp"
#include "tagsift/text.hpp"

namespace tagsift::taginfo {
namespace {

constexpr std::size_t kFields = 6;
// One more than kFields: the leading Type column files the row in the table and is not passed to
// NewRow.
constexpr std::size_t kColumns = 7;
constexpr std::string_view kHeader[kColumns] = {"Type",  "Tag",         "Title",        "Regexp",
                                                "Other", "ReleaseType", "TypeExclusive"};

struct Registry {
  // Guards Names, since RegisterType may change it while another thread is loading a table.
  std::mutex Mu;
  std::map<std::string, tagsift::Type, std::less<>> Names;

  Registry() {
    for (int t = 0; t < kTypeCount; ++t) {
      Names.emplace(std::string(String(static_cast<tagsift::Type>(t))),
                    static_cast<tagsift::Type>(t));
    }
  }
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

bool LookupType(std::string_view name, tagsift::Type* out) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.Mu);
  auto it = r.Names.find(name);
  if (it == r.Names.end()) return false;
  *out = it->second;
  return true;
}

}  // namespace

// The whole-text matcher of a row. Rows of the embedded table compile on first use: the
// table is known to compile, and most runs look at few of its rows.
class RowMatcher {
 public:
  explicit RowMatcher(std::string pattern) : pattern_(std::move(pattern)) {}

  // Compiles now; false when the pattern does not compile.
  bool Compile() {
    // Compile and Test share once_, so whichever runs first settles re_ for good. After a failed
    // Compile it stays null, which is why NewRow must discard such a row before anyone calls Test.
    std::call_once(once_, [this] { re_ = Regex::Compile(pattern_, nullptr); });
    return re_ != nullptr;
  }

  bool Test(std::string_view text) const {
    std::call_once(once_, [this] { re_ = std::make_unique<Regex>(pattern_); });
    return re_->Test(text);
  }

 private:
  std::string pattern_;
  mutable std::once_flag once_;
  mutable std::unique_ptr<Regex> re_;
};

std::string Taginfo::RE() const {
  if (!regexp_.empty()) return regexp_;
  return "\\Q" + tag_ + "\\E";
}

bool Taginfo::Match(std::string_view text) const { return re_->Test(text); }

// A row; with check the expression is compiled (and refused) right away.
Expected<Taginfo> NewRow(const std::vector<std::string>& fields, bool check) {
  if (fields.size() != kFields) {
    return Unexpected(fmt::format("tag info must have {} fields", kFields));
  }
  Taginfo info;
  info.tag_ = fields[0];
  if (info.tag_.empty()) return Unexpected("must define tag");
  info.title_ = fields[1].empty() ? fields[0] : fields[1];
  info.regexp_ = fields[2];
  info.other_ = fields[3];
  // The type is resolved here and stored in the row, so registering the name again later leaves
  // loaded rows as they are.
  if (!LookupType(fields[4], &info.typ_)) {
    return Unexpected(fmt::format("invalid type {}", Quote(fields[4])));
  }
  // Exactly "1" sets the flag; other texts, such as "true", count as false.
  info.excl_ = fields[5] == "1";
  // The inner group makes both anchors hold for every alternative: without it, a|b would read as
  // ^a|b$ and accept any text that starts with a. RE() needs the tag and expression already set.
  auto re = std::make_shared<RowMatcher>("(?i)^(?:" + info.RE() + ")$");
  if (check && !re->Compile()) {
    return Unexpected(
        fmt::format("tag {} has invalid regexp {}", Quote(info.tag_), Quote(info.regexp_)));
  }
  info.re_ = std::move(re);
  return info;
}

Expected<Taginfo> New(const std::vector<std::string>& fields) { return NewRow(fields, true); }

namespace {

// Declared ahead because LoadBytes calls it before its definition.
Expected<Table> Load(std::string_view data, bool check);

}  // namespace

Expected<Table> Load(std::istream& in) {
  std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return LoadBytes(data);
}

Expected<Table> LoadBytes(std::string_view data) { return Load(data, true); }

namespace {

Expected<Table> Load(std::string_view data, bool check) {
  CSVReader reader(data);
  std::vector<std::string> record;
  std::string error;
  switch (reader.Read(&record, &error)) {
    case CSVReader::Status::End:
      return Unexpected("empty csv");
    case CSVReader::Status::Error:
      return Unexpected(error);
    case CSVReader::Status::Record:
      break;
  }
  // Once the header has seven columns, the reader refuses records of any other width, so the
  // indexing below stays in range.
  if (record.size() != kColumns) {
    return Unexpected(fmt::format("must have {} columns, got {}", kColumns, QuoteList(record)));
  }
  for (std::size_t i = 0; i < kColumns; ++i) {
    // Names must agree in order and in case.
    if (record[i] != kHeader[i]) {
      return Unexpected(
          "must have csv headers Type, Tag, Title, Regexp, Other, ReleaseType, TypeExclusive");
    }
  }

  Table table;
  // Row number of each (kind, tag) pair, for the duplicate message.
  std::map<std::pair<std::string, std::string>, int> seen;
  // Counts data records from 1 without the header, whereas messages from the reader count physical
  // lines.
  for (int line = 1;; ++line) {
    const CSVReader::Status st = reader.Read(&record, &error);
    if (st == CSVReader::Status::End) break;
    if (st == CSVReader::Status::Error) return Unexpected(error);
    auto key = std::make_pair(record[0], record[1]);
    // The key includes the kind, so the same tag may appear once under each of several kinds.
    if (auto it = seen.find(key); it != seen.end()) {
      return Unexpected(fmt::format("line {}: type {} with tag {} previously defined on line {}",
                                    line, Quote(record[0]), Quote(record[1]), it->second));
    }
    Expected<Taginfo> info =
        NewRow(std::vector<std::string>(record.begin() + 1, record.end()), check);
    if (!info) return Unexpected(fmt::format("line {}: {}", line, info.error()));
    table[record[0]].push_back(std::make_shared<const Taginfo>(std::move(*info)));
    seen.emplace(std::move(key), line);
  }
  return table;
}

}  // namespace

Table All(const std::vector<Table>& extras) {
  // Loaded once and shared: rows never change after loading.
  static const Table kEmbedded = [] {
    Expected<Table> t = Load(EmbeddedCSV(), false);
    if (!t) Fatal("embedded tag info: " + t.error());
    return std::move(*t);
  }();
  // Copies the lists but shares the rows, so appending below leaves the static table untouched.
  Table all = kEmbedded;
  for (const Table& extra : extras) {
    for (const auto& [kind, rows] : extra) {
      // Creates the list when the embedded table lacks the kind. Extra rows come last, so an
      // embedded row that matches the same text wins; duplicates across tables are not refused.
      Rows& into = all[kind];
      into.insert(into.end(), rows.begin(), rows.end());
    }
  }
  return all;
}

const Rows& RowsOf(const Table& table, std::string_view kind) {
  // Static because a reference is returned; otherwise the reference points into the caller's table
  // and lives only as long as that does.
  static const Rows kNone;
  auto it = table.find(kind);
  return it == table.end() ? kNone : it->second;
}

class FinderSet {
 public:
  std::unique_ptr<RegexSet> Set;
};

namespace {

// Starts at 1 so that 0 can mean "no finder yet" in AnswersOf.
std::atomic<std::uint64_t> nextFinderId{1};

// Together with std::equal_to<> this lets find take a string_view without building a string for
// each lookup.
struct TextHash {
  // The standard library looks for this name.
  using is_transparent = void;  // NOLINT(readability-identifier-naming)
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using Answers = std::unordered_map<std::string, const Taginfo*, TextHash, std::equal_to<>>;

// The same few texts are looked up over and over, and the one-pass matcher takes a lock
// inside RE2 on every call: answers are kept per thread, by finder. Finders that are gone
// leave entries nobody asks for, so the cache is simply emptied when it grows large.
constexpr std::size_t kMaxAnswers = 8192;
constexpr std::size_t kMaxFinders = 512;
constexpr std::size_t kMaxCachedText = 64;

// Repeated calls for the same finder skip the outer map through last. That pointer survives later
// insertions because unordered_map does not move its elements when it rehashes.
Answers& AnswersOf(std::uint64_t id) {
  thread_local std::unordered_map<std::uint64_t, Answers> cache;
  thread_local std::uint64_t lastId = 0;
  thread_local Answers* last = nullptr;
  if (id == lastId) return *last;
  // Clearing leaves last dangling, so it must be set again before returning, as happens below.
  if (cache.size() >= kMaxFinders && !cache.contains(id)) cache.clear();
  Answers& a = cache[id];
  lastId = id;
  last = &a;
  return a;
}

}  // namespace

Finder::Finder(taginfo::Rows rows) : rows_(std::move(rows)), id_(nextFinderId.fetch_add(1)) {}

Finder::~Finder() = default;

// Longer texts go straight to Lookup and are not stored. A miss is stored too, as nullptr, so
// unknown texts are also cheap the second time. Stored pointers stay good while the finder lives,
// because rows_ keeps the rows alive.
const Taginfo* Finder::operator()(std::string_view text) const {
  if (rows_.empty()) return nullptr;
  if (text.size() > kMaxCachedText) return Lookup(text);
  Answers& answers = AnswersOf(id_);
  if (auto it = answers.find(text); it != answers.end()) return it->second;
  // Emptied before the insertion, so a thread holds at most kMaxAnswers answers per finder.
  if (answers.size() >= kMaxAnswers) answers.clear();
  const Taginfo* found = Lookup(text);
  answers.emplace(std::string(text), found);
  return found;
}

const Taginfo* Finder::Lookup(std::string_view text) const {
  std::call_once(once_, [this] {
    if (rows_.empty()) return;
    std::vector<std::string> patterns;
    patterns.reserve(rows_.size());
    // Pushed in row order, so a hit's index is also the index into rows_. The wrapping is the same
    // as in NewRow, which keeps both ways of matching in agreement.
    for (const Row& row : rows_) patterns.push_back("(?i)^(?:" + row->RE() + ")$");
    set_ = std::make_unique<FinderSet>();
    set_->Set = RegexSet::Compile(patterns);
  });
  std::vector<int> hits;
  // The front hit is taken as the answer, so the first-row rule depends on the lowest index
  // standing first. When Matches returns false, the rows are tried one by one below.
  if (set_ && set_->Set && set_->Set->Matches(text, &hits)) {
    return hits.empty() ? nullptr : rows_[static_cast<std::size_t>(hits.front())].get();
  }
  // Row by row when the one-pass matcher is not available.
  for (const Row& row : rows_) {
    if (row->Match(text)) return row.get();
  }
  return nullptr;
}

FinderPtr Find(Rows rows) { return std::make_shared<const Finder>(std::move(rows)); }

void RegisterType(std::string_view name, tagsift::Type type) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.Mu);
  // An existing name is given the new type instead of being refused.
  r.Names.insert_or_assign(std::string(name), type);
}

}  // namespace tagsift::taginfo
