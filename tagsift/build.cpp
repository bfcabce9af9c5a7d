#include "tagsift/build.hpp"

namespace tagsift {
namespace {

// For now the release carries the tags and where the right-hand ones begin; type
// inference and field filling build on these.
class TagBuilder final : public Builder {
 public:
  Release Build(std::vector<Tag> tags, int end) const override {
    Release r;
    r.tags = std::move(tags);
    r.end = end;
    return r;
  }

  BuilderPtr Init(const taginfo::Table& infos) const override {
    (void)infos;
    return std::make_shared<TagBuilder>();
  }
};

}  // namespace

BuilderPtr NewTagBuilder() { return std::make_shared<TagBuilder>(); }

}  // namespace tagsift
