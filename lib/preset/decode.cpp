// Checking and decoding preset content in two passes: the first looks only at the shape of
// each category so that the common mistakes get their own messages; the second decodes the
// typed record.
#include <optional>

#include <fmt/format.h>

#include "pattern/pattern.hpp"
#include "preset/preset.hpp"
#include "preset/yaml_tree.hpp"
#include "text/quote.hpp"

namespace relvet::preset {
namespace {

using text::Quote;
using yaml::Deref;
using yaml::Kind;
using yaml::Node;
using yaml::ScalarType;

// Goes in front of errors from the YAML parser and from ParseError, so that both read alike to the
// user. The shape messages made with Fail go without it.
constexpr std::string_view kParseFailed = "failed to parse preset file";
// The only layout this build reads.
constexpr int64_t kSchemaVersion = 1;

// Decoding errors made here are about the content, so they carry errno 0: no system call failed.
std::unexpected<Error> ParseError(std::string message) {
  return std::unexpected(Wrap(kParseFailed, Error{std::move(message), 0}));
}

// Names what was found, for the error text. Kinds other than a scalar are settled by the first
// switch; a scalar breaks out of it and is named by the type it resolves to, with its text, so
// that a wrongly typed value can be recognised in the file.
std::string Describe(const Node& node) {
  // clang-format off
  switch (node.Kind) {
    case Kind::Null: return "null";
    case Kind::Sequence: return "a list";
    case Kind::Mapping: return "a mapping";
    case Kind::Alias: return "an alias";
    case Kind::Scalar: break;
  }
  switch (yaml::Resolve(node)) {
    case ScalarType::Null: return "null";
    case ScalarType::Bool: return "boolean " + node.Value;
    case ScalarType::Int: return "integer " + node.Value;
    case ScalarType::Float: return "float " + node.Value;
    case ScalarType::String: return "string " + Quote(node.Value);
  }
  // clang-format on
  return "a scalar";
}

// Builds messages such as "cannot decode integer 12 as a rule mapping" from a node that says 12
// where a rule belongs. The position from yaml::At goes directly in front, with no separator added
// here.
std::unexpected<Error> CannotDecode(const Node& node, std::string_view target) {
  return ParseError(
      fmt::format("{}cannot decode {} as {}", yaml::At(node), Describe(node), target));
}

// Null comes in two forms, a node of kind Null and a scalar that resolves to null, and both must
// count. The converters below test this first and turn null into their zero value ("", 0 or false)
// instead of an error.
bool IsNull(const Node& node) {
  return node.Kind == Kind::Null ||
         (node.Kind == Kind::Scalar && yaml::Resolve(node) == ScalarType::Null);
}

// Aliases let a small file stand for a huge record; cap the decoding work at a multiple of
// the document's own size.
class Budget {
 public:
  // With 50 nodes the allowance is 10000 + 10 * 50 = 10500: that many calls of Spend succeed and
  // the next one fails. The fixed part leaves room for small documents that reuse a few anchors.
  // One Budget serves both passes, so its cost adds up over the whole parse.
  explicit Budget(size_t nodes) : left_(10000 + 10 * static_cast<int64_t>(nodes)) {}
  Status Spend(const Node& at) {
    if (--left_ >= 0) return {};
    return ParseError(yaml::At(at) + "document contains excessive aliasing");
  }

 private:
  int64_t left_;
};

// Key/value pairs of a mapping, aliases followed.
struct Pair {
  const Node* Key;
  const Node* Value;
};

// Items holds keys and values in turn, so k1, v1, k2, v2 gives two pairs, in document order. The
// pairs only point at nodes of the parsed document, which must outlive them. Nothing is charged
// here: callers spend from the budget for each key as they walk the pairs, and a new loop over
// pairs should do so too.
std::vector<Pair> Pairs(const Node& mapping) {
  std::vector<Pair> out;
  out.reserve(mapping.Items.size() / 2);
  for (size_t i = 0; i + 1 < mapping.Items.size(); i += 2) {
    out.push_back(Pair{Deref(mapping.Items[i]), Deref(mapping.Items[i + 1])});
  }
  return out;
}

// Compares the text of a scalar key; the null test keeps a key that means null from matching by
// its spelling.
bool KeyIs(const Node& key, std::string_view name) {
  return key.Kind == Kind::Scalar && key.Value == name && !IsNull(key);
}

// Any scalar is taken by its text, whatever it resolves to, so a pattern written as 123 without
// quotes becomes "123". Lists and mappings are refused.
Result<std::string> ToString(const Node& node) {
  if (IsNull(node)) return std::string();
  if (node.Kind != Kind::Scalar) return CannotDecode(node, "a string");
  return node.Value;
}

Result<int64_t> ToInt(const Node& node) {
  if (IsNull(node)) return 0;
  // Both the resolved type and the text itself must say integer. After that, an empty result from
  // IntValue can be reported as a number out of range.
  if (node.Kind != Kind::Scalar || yaml::Resolve(node) != ScalarType::Int ||
      !yaml::LooksInt(node.Value)) {
    return CannotDecode(node, "an integer");
  }
  auto value = yaml::IntValue(node.Value);
  if (!value) return ParseError(yaml::At(node) + "integer " + node.Value + " is out of range");
  return *value;
}

// A boolean field also takes the YAML 1.1 words, which many preset files still use; as a
// plain scalar only, so that a quoted "yes" stays text.
std::optional<bool> BoolWord(std::string_view v) {
  static constexpr std::string_view kTrue[] = {"true", "True", "TRUE", "y",  "Y", "yes",
                                               "Yes",  "YES",  "on",   "On", "ON"};
  static constexpr std::string_view kFalse[] = {"false", "False", "FALSE", "n",   "N",  "no",
                                                "No",    "NO",    "off",   "Off", "OFF"};
  for (std::string_view w : kTrue) {
    if (v == w) return true;
  }
  for (std::string_view w : kFalse) {
    if (v == w) return false;
  }
  return std::nullopt;
}

Result<bool> ToBool(const Node& node) {
  if (IsNull(node)) return false;
  // The tag "?" marks a plain scalar, which lets in words such as yes or off that may resolve to a
  // string. A scalar let in but not in the word lists still ends in the error below.
  if (node.Kind == Kind::Scalar && (node.Tag == "?" || yaml::Resolve(node) == ScalarType::Bool)) {
    if (auto b = BoolWord(node.Value)) return *b;
  }
  return CannotDecode(node, "a boolean");
}

// The `rules` mapping of the document; nullptr when there is none (or it is null).
Result<const Node*> RulesMapping(const Node* root, Budget& budget) {
  // An empty or null document is no error: nullptr here leads to an empty category list and a
  // configuration without rules.
  if (root == nullptr || IsNull(*root)) return nullptr;
  if (root->Kind != Kind::Mapping) return CannotDecode(*root, "a mapping");
  for (const Pair& p : Pairs(*root)) {
    if (auto s = budget.Spend(*p.Key); !s) return std::unexpected(s.error());
    // Other top-level keys are passed over, not refused, unlike unknown keys inside a category or
    // a rule.
    if (!KeyIs(*p.Key, "rules")) continue;
    if (IsNull(*p.Value)) return nullptr;
    if (p.Value->Kind != Kind::Mapping) return CannotDecode(*p.Value, "a mapping");
    return p.Value;
  }
  return nullptr;
}

// Name is a copy of the key's text, in which 1 and "1" can no longer be told apart; Value still
// points into the parsed document.
struct Category {
  std::string Name;
  const Node* Value;
};

Result<std::vector<Category>> Categories(const Node* rules, Budget& budget) {
  std::vector<Category> out;
  if (rules == nullptr) return out;
  for (const Pair& p : Pairs(*rules)) {
    if (auto s = budget.Spend(*p.Key); !s) return std::unexpected(s.error());
    if (p.Key->Kind != Kind::Scalar && p.Key->Kind != Kind::Null) {
      return CannotDecode(*p.Key, "a category name");
    }
    // A null key has no text to rely on and becomes the empty name.
    out.push_back(Category{IsNull(*p.Key) ? std::string() : p.Key->Value, p.Value});
  }
  return out;
}

// The shape checks; their messages name the category and are not wrapped.
Status CheckShape(const std::vector<Category>& cats, Budget& budget) {
  for (const Category& cat : cats) {
    const Node& value = *cat.Value;
    if (IsNull(value)) {
      return Fail(fmt::format("category {} has no configuration", Quote(cat.Name)));
    }
    bool stringKeys = value.Kind == Kind::Mapping;
    bool hasDeny = false;
    if (stringKeys) {
      for (const Pair& p : Pairs(value)) {
        if (auto s = budget.Spend(*p.Key); !s) return s;
        // Keys such as 1 or true are scalars but not strings, so they make the whole category
        // invalid. The loop still runs on, and the format error is tested before the missing
        // field, so it wins when both apply.
        if (p.Key->Kind != Kind::Scalar || yaml::Resolve(*p.Key) != ScalarType::String) {
          stringKeys = false;
        }
        // Only the presence of the key counts here; its value is decoded in the second pass.
        if (KeyIs(*p.Key, "deny_unexpected")) hasDeny = true;
      }
    }
    if (!stringKeys) {
      return Fail(fmt::format(
          "category {} has invalid format: expected map with 'deny_unexpected' and 'rules'",
          Quote(cat.Name)));
    }
    if (!hasDeny) {
      return Fail(
          fmt::format("category {} is missing required field 'deny_unexpected'", Quote(cat.Name)));
    }
  }
  return {};
}

// A misspelt key ("patern", "maxx") would otherwise leave a rule that checks nothing.
std::unexpected<Error> UnknownKey(const Node& key, std::string_view where) {
  std::string name = key.Kind == Kind::Scalar ? Quote(key.Value)
                     : IsNull(key)            ? "null"
                                              : Describe(key);
  return ParseError(fmt::format("{}unknown key {} in {}", yaml::At(key), name, where));
}

Result<Rule> DecodeRule(const Node& node, Budget& budget, const std::string& category) {
  Rule rule;
  if (IsNull(node)) return rule;
  if (node.Kind != Kind::Mapping) return CannotDecode(node, "a rule mapping");
  const Node* pattern = nullptr;
  for (const Pair& p : Pairs(node)) {
    if (auto s = budget.Spend(*p.Key); !s) return std::unexpected(s.error());
    const Node& key = *p.Key;
    const Node& value = *p.Value;
    if (KeyIs(key, "pattern") || KeyIs(key, "type") || KeyIs(key, "description")) {
      auto text = ToString(value);
      if (!text) return std::unexpected(text.error());
      (key.Value == "pattern" ? rule.Pattern
       : key.Value == "type"  ? rule.Type
                              : rule.Description) = std::move(*text);
      if (key.Value == "pattern") pattern = &value;
    } else if (KeyIs(key, "min") || KeyIs(key, "max")) {
      auto n = ToInt(value);
      if (!n) return std::unexpected(n.error());
      (key.Value == "min" ? rule.Min : rule.Max) = *n;
    } else if (KeyIs(key, "regex")) {
      auto b = ToBool(value);
      if (!b) return std::unexpected(b.error());
      rule.Regex = *b;
    } else {
      return UnknownKey(key, "a rule of category " + Quote(category));
    }
  }
  // A pattern the matcher cannot use would silently match nothing, and a rule meant to
  // forbid files would pass.
  if (auto ok = pattern::CheckPattern(rule.Pattern, rule.Regex); !ok) {
    return ParseError(fmt::format("{}category {}: pattern {}: {}",
                                  yaml::At(pattern != nullptr ? *pattern : node), Quote(category),
                                  Quote(rule.Pattern), ok.error().Text()));
  }
  return rule;
}

Result<CategoryRules> DecodeCategory(const Node& node, Budget& budget, const std::string& name) {
  CategoryRules cat;
  if (IsNull(node)) return cat;
  if (node.Kind != Kind::Mapping) return CannotDecode(node, "a mapping");
  for (const Pair& p : Pairs(node)) {
    if (auto s = budget.Spend(*p.Key); !s) return std::unexpected(s.error());
    if (KeyIs(*p.Key, "deny_unexpected")) {
      auto b = ToBool(*p.Value);
      if (!b) return std::unexpected(b.error());
      cat.DenyUnexpected = *b;
    } else if (KeyIs(*p.Key, "rules")) {
      const Node& list = *p.Value;
      // A rules key replaces whatever list was there before, and a null value leaves it empty.
      cat.Rules.clear();
      if (IsNull(list)) continue;
      if (list.Kind != Kind::Sequence) return CannotDecode(list, "a list of rules");
      for (const Node* item : list.Items) {
        const Node& ruleNode = *Deref(item);
        // Each item is charged even when it is an alias, so a list that names one anchored rule a
        // thousand times costs a thousand here, plus the keys of that rule each time.
        if (auto s = budget.Spend(ruleNode); !s) return std::unexpected(s.error());
        auto rule = DecodeRule(ruleNode, budget, name);
        if (!rule) return std::unexpected(rule.error());
        cat.Rules.push_back(std::move(*rule));
      }
    } else {
      return UnknownKey(*p.Key, "category " + Quote(name));
    }
  }
  return cat;
}

Result<PresetConfig> DecodeConfig(const Node* root, const std::vector<Category>& cats,
                                  Budget& budget) {
  PresetConfig config;
  if (root == nullptr || IsNull(*root)) return config;
  for (const Pair& p : Pairs(*root)) {
    if (!KeyIs(*p.Key, "schema_version")) continue;
    // A key without a value decodes to 0 and is therefore refused as unsupported version 0;
    // leaving the key out altogether is accepted.
    auto v = ToInt(*p.Value);
    if (!v) return std::unexpected(v.error());
    // A later layout could mean something this build would read differently.
    if (*v != kSchemaVersion) {
      return ParseError(
          fmt::format("{}unsupported preset schema_version {}", yaml::At(*p.Value), *v));
    }
    config.SchemaVersion = *v;
  }
  for (const Category& cat : cats) {
    auto rules = DecodeCategory(*cat.Value, budget, cat.Name);
    if (!rules) return std::unexpected(rules.error());
    // 1 and "1" are different YAML keys but the same category name.
    if (!config.Rules.emplace(cat.Name, std::move(*rules)).second) {
      return ParseError(fmt::format("duplicate category {}", Quote(cat.Name)));
    }
  }
  return config;
}

}  // namespace

// The parsed document stays in doc until the end, since root, the rules node and the categories
// all point into it. CheckShape must run before DecodeConfig: it gives a category that is null,
// not a mapping or without deny_unexpected its own message, where the decoder would give a general
// one or accept it. The first error ends the parse, so no partly filled configuration is returned.
Result<PresetConfig> ParsePresets(std::string_view content) {
  auto doc = yaml::Parse(content);
  if (!doc) return std::unexpected(Wrap(kParseFailed, doc.error()));
  Budget budget(doc->Nodes.size());
  const Node* root = doc->Root ? Deref(doc->Root) : nullptr;

  auto rules = RulesMapping(root, budget);
  if (!rules) return std::unexpected(rules.error());
  auto cats = Categories(*rules, budget);
  if (!cats) return std::unexpected(cats.error());
  if (auto shape = CheckShape(*cats, budget); !shape) return std::unexpected(shape.error());

  return DecodeConfig(root, *cats, budget);
}

}  // namespace relvet::preset
