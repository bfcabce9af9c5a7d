#pragma once
// The text RE2 searches for a given text: the text itself, or its repaired copy from the
// texts a SubjectScope of this thread registered, or one of its own. Private to the regular
// expressions.
#include <cstddef>
#include <string_view>

#include "tagsift/regex.hpp"
#include "tagsift/regex/repair.hpp"

namespace tagsift {

struct SubjectScope::State {
  struct Buffer {
    std::string_view Text;
    regex::ByteRepair Repair;
  };
  Buffer Buffers[2];
  const State* Prev = nullptr;
};

namespace regex {

using Buffer = SubjectScope::State::Buffer;

// The text that RE2 searches for a given text, and the way back to its offsets.
class Subject {
 public:
  explicit Subject(std::string_view text);
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  std::string_view Orig() const { return orig_; }
  std::string_view View() const { return view_; }
  std::size_t Back(std::size_t q) const {
    if (repair_ == nullptr) return q;
    return repair_->ToOrig(convBase_ + q) - origBase_;
  }
  std::size_t Back(const char* p) const { return Back(static_cast<std::size_t>(p - view_.data())); }

 private:
  bool UseBuffer(const Buffer& b);

  std::string_view orig_;
  std::string_view view_;
  const ByteRepair* repair_ = nullptr;
  std::size_t origBase_ = 0;
  std::size_t convBase_ = 0;
  ByteRepair own_;
};

}  // namespace regex
}  // namespace tagsift
