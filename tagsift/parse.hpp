#pragma once
// The tag parser: cuts a release name into tags and hands them to a builder that makes the
// Release. A shared parser with the built-in table and lexers serves ParseString.
#include <memory>
#include <string_view>
#include <vector>

#include "tagsift/lex.hpp"
#include "tagsift/release.hpp"
#include "tagsift/tag.hpp"
#include "tagsift/taginfo/taginfo.hpp"

namespace tagsift {

struct Parsed {
  std::vector<Tag> Tags;
  // Position of the first tag taken from the right-hand end of the name.
  int End = 0;
};

class Builder {
 public:
  virtual ~Builder() = default;
  virtual Release Build(std::vector<Tag> tags, int end) const = 0;
  // A builder prepared for a table; nullptr when this builder needs no preparation.
  virtual std::shared_ptr<const Builder> Init(const taginfo::Table& infos) const {
    (void)infos;
    return nullptr;
  }
};

using BuilderPtr = std::shared_ptr<const Builder>;

class Parser {
 public:
  virtual ~Parser() = default;
  virtual Parsed Parse(std::string_view name) const = 0;
  virtual Release ParseRelease(std::string_view name) const = 0;
};

// Safe for concurrent Parse and ParseRelease calls once built.
class TagParser final : public Parser {
 public:
  // Never fails: any byte string gives a tag list whose covered texts spell the name.
  Parsed Parse(std::string_view name) const override;
  Release ParseRelease(std::string_view name) const override;
  void SetBuilder(BuilderPtr builder) { builder_ = std::move(builder); }

  const BuilderPtr& Builder() const { return builder_; }
  const DelimPtr& Delim() const { return delim_; }
  const ShortTagsPtr& ShortTags() const { return shortTags_; }
  std::size_t OnceCount() const { return once_.size(); }
  std::size_t ScanCount() const { return multi_.size(); }
  const std::vector<bool>& NotFirst() const { return notFirst_; }

 private:
  friend std::unique_ptr<TagParser> NewTagParser(const taginfo::Table&,
                                                 const std::vector<std::shared_ptr<Lexer>>&);
  TagParser() = default;

  std::size_t Next(std::string_view name, std::string_view work, std::size_t i, std::size_t n,
                   std::vector<Tag>& front, std::vector<Tag>& back, bool& started) const;

  BuilderPtr builder_;
  DelimPtr delim_;
  ShortTagsPtr shortTags_;
  std::vector<LexFunc> once_;
  std::vector<LexFunc> multi_;
  std::vector<bool> notFirst_;
};

std::unique_ptr<TagParser> NewTagParser(const taginfo::Table& infos,
                                        const std::vector<std::shared_ptr<Lexer>>& lexers);

// A parser over the full built-in table with the default lexers.
std::unique_ptr<TagParser> NewDefaultParser();

// The shared builder and parser, made on first use (once, thread-safely): runs that parse
// nothing pay nothing for compiling the table.
BuilderPtr DefaultBuilder();
const TagParser& DefaultParser();

// The name read with the shared parser.
Release ParseString(std::string_view name);

}  // namespace tagsift
