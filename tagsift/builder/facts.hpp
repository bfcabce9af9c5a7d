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
    Entry& e = entry(r, i);
    if (!e.hasNorm) {
      e.norm = r.tags[i].Normalize();
      e.hasNorm = true;
    }
    return e.norm;
  }

  // Tag i's Info(): the row its finder gives for its canonical text, or nullptr.
  const taginfo::Taginfo* Info(const Release& r, std::size_t i) {
    const Tag& t = r.tags[i];
    if (!t.Finder()) return nullptr;
    Entry& e = entry(r, i);
    if (!e.hasInfo) {
      if (!e.hasNorm) {
        e.norm = t.Normalize();
        e.hasNorm = true;
      }
      e.info = (*t.Finder())(e.norm);
      e.hasInfo = true;
    }
    return e.info;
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
    TagType typ = TagType::Whitespace;
    TagType prev = TagType::Whitespace;
    const taginfo::Finder* finder = nullptr;
    bool valid = false;
    bool hasNorm = false;
    bool hasInfo = false;
    std::string norm;
    const taginfo::Taginfo* info = nullptr;
  };

  Entry& entry(const Release& r, std::size_t i) {
    // Only the tags asked about get an entry: a long name has many tags and few questions.
    if (slots_.size() < r.tags.size()) slots_.resize(r.tags.size(), kNone);
    if (slots_[i] == kNone) {
      slots_[i] = entries_.size();
      entries_.emplace_back();
    }
    const Tag& t = r.tags[i];
    Entry& e = entries_[slots_[i]];
    if (!e.valid || e.typ != t.TagType() || e.prev != t.Prev() || e.finder != t.Finder().get()) {
      e = Entry{t.TagType(), t.Prev(), t.Finder().get(), true, false, false, {}, nullptr};
    }
    return e;
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> slots_;  // each tag's entry, or kNone
  std::deque<Entry> entries_;       // a deque: references handed out stay valid
};

}  // namespace tagsift::builder
