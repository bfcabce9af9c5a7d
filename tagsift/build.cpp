/*
 * Turns a list of tags into a Release by running the builder steps in a fixed order over one
 * Release and one TagFacts. Collect fills the fields, Inspect supplies the type, and SpecialDate
 * and Unset, which both read that type, correct fields and tags before Titles runs. Build changes
 * nothing in the builder itself; Init returns a new one for the given table and shares the
 * patterns with it.
 */
#include "tagsift/build.hpp"

#include "tagsift/builder/facts.hpp"
#include "tagsift/builder/steps.hpp"

namespace tagsift {
namespace {

class TagBuilder final : public Builder {
 public:
  TagBuilder(std::shared_ptr<const builder::Patterns> patterns, taginfo::Table infos,
             builder::Finders finders)
      : patterns_(std::move(patterns)), infos_(std::move(infos)), finders_(std::move(finders)) {}

  Release Build(std::vector<Tag> tags, int end) const override {
    Release r;
    r.Tags = std::move(tags);
    r.End = end;
    builder::TagFacts facts;
    builder::Init(r, finders_, facts);
    builder::Collect(r, facts);
    r.Type = builder::Inspect(r, true, facts);
    builder::SpecialDate(r);
    builder::Unset(r, facts);
    int n = builder::Titles(*patterns_, r);
    builder::Unused(*patterns_, r, n);
    // Comes after Unset, which can empty Group and so open it to the site name.
    builder::LeadingGroup(r);
    return r;
  }

  BuilderPtr Init(const taginfo::Table& infos) const override {
    builder::Finders finders;
    if (auto it = infos.find("container"); it != infos.end()) {
      finders.Container = taginfo::Find(it->second);
    }
    if (auto it = infos.find("audio"); it != infos.end()) finders.Audio = taginfo::Find(it->second);
    return std::make_shared<TagBuilder>(patterns_, infos, std::move(finders));
  }

 private:
  std::shared_ptr<const builder::Patterns> patterns_;
  taginfo::Table infos_;  // kept for reference
  builder::Finders finders_;
};

}  // namespace

BuilderPtr NewTagBuilder() {
  return std::make_shared<TagBuilder>(std::make_shared<const builder::Patterns>(), taginfo::Table{},
                                      builder::Finders{});
}

}  // namespace tagsift
