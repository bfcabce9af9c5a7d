// RegexSet: many patterns tested against one text in a single pass.
#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>

#include "tagsift/regex.hpp"
#include "tagsift/regex/subject.hpp"

namespace tagsift {

using regex::Subject;

struct RegexSet::Impl {
  re2::RE2::Set Set{Opts(), re2::RE2::UNANCHORED};

  static re2::RE2::Options Opts() {
    re2::RE2::Options o;
    o.set_log_errors(false);
    return o;
  }
};

RegexSet::RegexSet(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RegexSet::~RegexSet() = default;

std::unique_ptr<RegexSet> RegexSet::Compile(const std::vector<std::string>& patterns) {
  auto impl = std::make_unique<Impl>();
  for (const std::string& p : patterns) {
    // RE2 numbers patterns in the order they are added, so the indexes Matches reports are
    // positions in this vector.
    if (impl->Set.Add(re2::StringPiece(p.data(), p.size()), nullptr) < 0) return nullptr;
  }
  // The set must be compiled after the last Add and before the first Match.
  if (!impl->Set.Compile()) return nullptr;
  return std::unique_ptr<RegexSet>(new RegexSet(std::move(impl)));
}

bool RegexSet::Matches(std::string_view text, std::vector<int>* out) const {
  Subject s(text);
  re2::RE2::Set::ErrorInfo info{};
  out->clear();
  // Match returns false both for no hit and for an engine failure; only info.kind tells them
  // apart, so an empty result with true means that nothing matched.
  if (!impl_->Set.Match(re2::StringPiece(s.View().data(), s.View().size()), out, &info)) {
    return info.kind == re2::RE2::Set::kNoError;  // no pattern matched
  }
  std::sort(out->begin(), out->end());
  return true;
}

}  // namespace tagsift
