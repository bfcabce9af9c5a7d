// The texts registered per thread, and the subject searched for a text.
#include "tagsift/regex/subject.hpp"

#include <functional>

namespace tagsift {
namespace regex {
namespace {

bool IsCont(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

thread_local const SubjectScope::State* tlsTop = nullptr;

bool Contains(std::string_view outer, std::string_view inner) {
  std::less_equal<const char*> le;
  return le(outer.data(), inner.data()) &&
         le(inner.data() + inner.size(), outer.data() + outer.size());
}

// Whether p starts a character of the buffer (or is its end).
bool Boundary(const Buffer& b, std::size_t p) {
  if (p == 0 || p >= b.Text.size()) return true;
  if (!IsCont(static_cast<unsigned char>(b.Text[p]))) return true;
  return b.Repair.IsBad(p);
}

// The registered buffer that holds the text, if any.
const Buffer* Registered(std::string_view text) {
  for (const SubjectScope::State* s = tlsTop; s != nullptr; s = s->Prev) {
    for (const Buffer& b : s->Buffers) {
      if (b.Text.data() != nullptr && Contains(b.Text, text)) return &b;
    }
  }
  return nullptr;
}

}  // namespace

Subject::Subject(std::string_view text) : orig_(text.data() ? text : std::string_view("", 0)) {
  view_ = orig_;
  const Buffer* b = Registered(orig_);
  if (b != nullptr && UseBuffer(*b)) return;
  if (text::IsValidUTF8(orig_)) return;
  own_.Build(orig_);
  repair_ = &own_;
  view_ = own_.Conv;
}

bool Subject::UseBuffer(const Buffer& b) {
  const std::size_t a = static_cast<std::size_t>(orig_.data() - b.Text.data());
  const std::size_t e = a + orig_.size();
  if (!Boundary(b, a) || !Boundary(b, e)) return false;
  if (b.Repair.Bad.empty() || b.Repair.BadBefore(a) == b.Repair.BadBefore(e)) {
    return true;  // no bad byte in the stretch
  }
  const std::size_t ca = b.Repair.ToConv(a);
  view_ = std::string_view(b.Repair.Conv).substr(ca, b.Repair.ToConv(e) - ca);
  repair_ = &b.Repair;
  origBase_ = a;
  convBase_ = ca;
  return true;
}

}  // namespace regex

SubjectScope::SubjectScope(std::string_view first, std::string_view second)
    : state_(std::make_unique<State>()) {
  state_->Buffers[0].Text = first;
  state_->Buffers[0].Repair.Build(first, true);
  state_->Buffers[1].Text = second;
  state_->Buffers[1].Repair.Build(second, true);
  state_->Prev = regex::tlsTop;
  regex::tlsTop = state_.get();
}

SubjectScope::~SubjectScope() { regex::tlsTop = state_->Prev; }

}  // namespace tagsift
