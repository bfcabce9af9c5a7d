#pragma once
// Each tag's canonical text and table row, worked out at most once per build: a row
// look-up runs the whole table of the tag's kind, and the fixes, the fields, the type and
// the corrections all ask for it. An entry holds while its tag keeps the kind, finder and
// history it had when the entry was made; every re-typing changes the kind, so a re-typed
// tag gets a fresh entry.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "tagsift/release.hpp"
#include "tagsift/taginfo/taginfo.hpp"
#include "tagsift/types.hpp"

namespace tagsift::builder {

class TagFacts {
 public:
  // Tag i's Normalize().
  const std::string& Normalize(const Release& r, std::size_t i) {
    Entry& e = EntryOf(r, i);
    if (!e.HasNorm) {
      e.Norm = r.Tags[i].Normalize();
      e.HasNorm = true;
    }
    return e.Norm;
  }

  // Tag i's Info(): the row its finder gives for its canonical text, or nullptr.
  const taginfo::Taginfo* Info(const Release& r, std::size_t i) {
    const Tag& t = r.Tags[i];
    if (!t.Finder()) return nullptr;
    Entry& e = EntryOf(r, i);
    if (!e.HasInfo) {
      if (!e.HasNorm) {
        e.Norm = t.Normalize();
        e.HasNorm = true;
      }
      e.Info = (*t.Finder())(e.Norm);
      e.HasInfo = true;
    }
    return e.Info;
  }

  tagsift::Type InfoType(const Release& r, std::size_t i) {
    const taginfo::Taginfo* info = Info(r, i);
    return info ? info->Type() : tagsift::Type::Unknown;
  }

  bool InfoExcl(const Release& r, std::size_t i) {
    const taginfo::Taginfo* info = Info(r, i);
    return info ? info->Excl() : false;
  }

 private:
  struct Entry {
    TagType Kind = TagType::Whitespace;
    TagType Prev = TagType::Whitespace;
    const taginfo::Finder* Finder = nullptr;
    bool Valid = false;
    bool HasNorm = false;
    bool HasInfo = false;
    std::string Norm;
    const taginfo::Taginfo* Info = nullptr;
  };

  Entry& EntryOf(const Release& r, std::size_t i) {
    // Only the tags asked about get an entry: a long name has many tags and few questions.
    if (slots_.size() < r.Tags.size()) slots_.resize(r.Tags.size(), kNone);
    if (slots_[i] == kNone) {
      slots_[i] = entries_.size();
      entries_.emplace_back();
    }
    const Tag& t = r.Tags[i];
    Entry& e = entries_[slots_[i]];
    if (!e.Valid || e.Kind != t.TagType() || e.Prev != t.Prev() || e.Finder != t.Finder().get()) {
      e = Entry{t.TagType(), t.Prev(), t.Finder().get(), true, false, false, {}, nullptr};
    }
    return e;
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> slots_;  // each tag's entry, or kNone
  std::deque<Entry> entries_;       // a deque: references handed out stay valid
};

}  // namespace tagsift::builder
