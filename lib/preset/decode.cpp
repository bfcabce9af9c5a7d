// Checking and decoding preset content in two passes: the first looks only at the shape of
// each category so that the common mistakes get their own messages; the second decodes the
// typed record.
#include <optional>

#include <fmt/format.h>

#include "preset/preset.hpp"
#include "preset/yaml_tree.hpp"
#include "text/quote.hpp"
#include "pattern/pattern.hpp"

namespace relvet::preset {
namespace {

using text::Quote;
using yaml::Deref;
using yaml::Kind;
using yaml::Node;
using yaml::ScalarType;

constexpr std::string_view kParseFailed = "failed to parse preset file";

std::unexpected<Error> parseError(std::string message) {
  return std::unexpected(wrap(kParseFailed, Error{std::move(message), 0}));
}

std::string describe(const Node& node) {
  switch (node.kind) {
    case Kind::Null: return "null";
    case Kind::Sequence: return "a list";
    case Kind::Mapping: return "a mapping";
    case Kind::Alias: return "an alias";
    case Kind::Scalar: break;
  }
  switch (yaml::Resolve(node)) {
    case ScalarType::Null: return "null";
    case ScalarType::Bool: return "boolean " + node.value;
    case ScalarType::Int: return "integer " + node.value;
    case ScalarType::Float: return "float " + node.value;
    case ScalarType::String: return "string " + Quote(node.value);
  }
  return "a scalar";
}

std::unexpected<Error> cannotDecode(const Node& node, std::string_view target) {
  return parseError(
      fmt::format("{}cannot decode {} as {}", yaml::At(node), describe(node), target));
}

bool isNull(const Node& node) {
  return node.kind == Kind::Null ||
         (node.kind == Kind::Scalar && yaml::Resolve(node) == ScalarType::Null);
}

// Aliases let a small file stand for a huge record; cap the decoding work at a multiple of
// the document's own size.
class Budget {
 public:
  explicit Budget(size_t nodes) : left_(10000 + 10 * static_cast<int64_t>(nodes)) {}
  Status spend(const Node& at) {
    if (--left_ >= 0) return {};
    return parseError(yaml::At(at) + "document contains excessive aliasing");
  }

 private:
  int64_t left_;
};

// Key/value pairs of a mapping, aliases followed.
struct Pair {
  const Node* key;
  const Node* value;
};

std::vector<Pair> pairs(const Node& mapping) {
  std::vector<Pair> out;
  out.reserve(mapping.items.size() / 2);
  for (size_t i = 0; i + 1 < mapping.items.size(); i += 2) {
    out.push_back(Pair{Deref(mapping.items[i]), Deref(mapping.items[i + 1])});
  }
  return out;
}

bool keyIs(const Node& key, std::string_view name) {
  return key.kind == Kind::Scalar && key.value == name && !isNull(key);
}

Result<std::string> toString(const Node& node) {
  if (isNull(node)) return std::string();
  if (node.kind != Kind::Scalar) return cannotDecode(node, "a string");
  return node.value;
}

Result<int64_t> toInt(const Node& node) {
  if (isNull(node)) return 0;
  if (node.kind != Kind::Scalar || yaml::Resolve(node) != ScalarType::Int ||
      !yaml::LooksInt(node.value)) {
    return cannotDecode(node, "an integer");
  }
  auto value = yaml::IntValue(node.value);
  if (!value) return parseError(yaml::At(node) + "integer " + node.value + " is out of range");
  return *value;
}

// A boolean field also takes the YAML 1.1 words, which many preset files still use; as a
// plain scalar only, so that a quoted "yes" stays text.
std::optional<bool> boolWord(std::string_view v) {
  static constexpr std::string_view kTrue[] = {"true", "True", "TRUE", "y", "Y", "yes",
                                               "Yes",  "YES",  "on",   "On", "ON"};
  static constexpr std::string_view kFalse[] = {"false", "False", "FALSE", "n",  "N",  "no",
                                                "No",    "NO",    "off",   "Off", "OFF"};
  for (std::string_view w : kTrue) {
    if (v == w) return true;
  }
  for (std::string_view w : kFalse) {
    if (v == w) return false;
  }
  return std::nullopt;
}

Result<bool> toBool(const Node& node) {
  if (isNull(node)) return false;
  if (node.kind == Kind::Scalar &&
      (node.tag == "?" || yaml::Resolve(node) == ScalarType::Bool)) {
    if (auto b = boolWord(node.value)) return *b;
  }
  return cannotDecode(node, "a boolean");
}

// The `rules` mapping of the document; nullptr when there is none (or it is null).
Result<const Node*> rulesMapping(const Node* root, Budget& budget) {
  if (root == nullptr || isNull(*root)) return nullptr;
  if (root->kind != Kind::Mapping) return cannotDecode(*root, "a mapping");
  for (const Pair& p : pairs(*root)) {
    if (auto s = budget.spend(*p.key); !s) return std::unexpected(s.error());
    if (!keyIs(*p.key, "rules")) continue;
    if (isNull(*p.value)) return nullptr;
    if (p.value->kind != Kind::Mapping) return cannotDecode(*p.value, "a mapping");
    return p.value;
  }
  return nullptr;
}

struct Category {
  std::string name;
  const Node* value;
};

Result<std::vector<Category>> categories(const Node* rules, Budget& budget) {
  std::vector<Category> out;
  if (rules == nullptr) return out;
  for (const Pair& p : pairs(*rules)) {
    if (auto s = budget.spend(*p.key); !s) return std::unexpected(s.error());
    if (p.key->kind != Kind::Scalar && p.key->kind != Kind::Null) {
      return cannotDecode(*p.key, "a category name");
    }
    out.push_back(Category{isNull(*p.key) ? std::string() : p.key->value, p.value});
  }
  return out;
}

// The shape checks; their messages name the category and are not wrapped.
Status checkShape(const std::vector<Category>& cats, Budget& budget) {
  for (const Category& cat : cats) {
    const Node& value = *cat.value;
    if (isNull(value)) {
      return fail(fmt::format("category {} has no configuration", Quote(cat.name)));
    }
    bool stringKeys = value.kind == Kind::Mapping;
    bool hasDeny = false;
    if (stringKeys) {
      for (const Pair& p : pairs(value)) {
        if (auto s = budget.spend(*p.key); !s) return s;
        if (p.key->kind != Kind::Scalar || yaml::Resolve(*p.key) != ScalarType::String) {
          stringKeys = false;
        }
        if (keyIs(*p.key, "deny_unexpected")) hasDeny = true;
      }
    }
    if (!stringKeys) {
      return fail(fmt::format(
          "category {} has invalid format: expected map with 'deny_unexpected' and 'rules'",
          Quote(cat.name)));
    }
    if (!hasDeny) {
      return fail(fmt::format("category {} is missing required field 'deny_unexpected'",
                              Quote(cat.name)));
    }
  }
  return {};
}

// A misspelt key ("patern", "maxx") would otherwise leave a rule that checks nothing.
std::unexpected<Error> unknownKey(const Node& key, std::string_view where) {
  std::string name = key.kind == Kind::Scalar ? Quote(key.value)
                     : isNull(key)            ? "null"
                                              : describe(key);
  return parseError(fmt::format("{}unknown key {} in {}", yaml::At(key), name, where));
}

Result<Rule> decodeRule(const Node& node, Budget& budget, const std::string& category) {
  Rule rule;
  if (isNull(node)) return rule;
  if (node.kind != Kind::Mapping) return cannotDecode(node, "a rule mapping");
  const Node* pattern = nullptr;
  for (const Pair& p : pairs(node)) {
    if (auto s = budget.spend(*p.key); !s) return std::unexpected(s.error());
    const Node& key = *p.key;
    const Node& value = *p.value;
    if (keyIs(key, "pattern") || keyIs(key, "type") || keyIs(key, "description")) {
      auto text = toString(value);
      if (!text) return std::unexpected(text.error());
      (key.value == "pattern" ? rule.Pattern
       : key.value == "type"  ? rule.Type
                              : rule.Description) = std::move(*text);
      if (key.value == "pattern") pattern = &value;
    } else if (keyIs(key, "min") || keyIs(key, "max")) {
      auto n = toInt(value);
      if (!n) return std::unexpected(n.error());
      (key.value == "min" ? rule.Min : rule.Max) = *n;
    } else if (keyIs(key, "regex")) {
      auto b = toBool(value);
      if (!b) return std::unexpected(b.error());
      rule.Regex = *b;
    } else {
      return unknownKey(key, "a rule of category " + Quote(category));
    }
  }
  // A pattern the matcher cannot use would silently match nothing, and a rule meant to
  // forbid files would pass.
  if (auto ok = validate::checkPattern(rule.Pattern, rule.Regex); !ok) {
    return parseError(fmt::format("{}category {}: pattern {}: {}",
                                  yaml::At(pattern != nullptr ? *pattern : node), Quote(category),
                                  Quote(rule.Pattern), ok.error().text()));
  }
  return rule;
}

Result<CategoryRules> decodeCategory(const Node& node, Budget& budget,
                                     const std::string& name) {
  CategoryRules cat;
  if (isNull(node)) return cat;
  if (node.kind != Kind::Mapping) return cannotDecode(node, "a mapping");
  for (const Pair& p : pairs(node)) {
    if (auto s = budget.spend(*p.key); !s) return std::unexpected(s.error());
    if (keyIs(*p.key, "deny_unexpected")) {
      auto b = toBool(*p.value);
      if (!b) return std::unexpected(b.error());
      cat.DenyUnexpected = *b;
    } else if (keyIs(*p.key, "rules")) {
      const Node& list = *p.value;
      cat.Rules.clear();
      if (isNull(list)) continue;
      if (list.kind != Kind::Sequence) return cannotDecode(list, "a list of rules");
      for (const Node* item : list.items) {
        const Node& ruleNode = *Deref(item);
        if (auto s = budget.spend(ruleNode); !s) return std::unexpected(s.error());
        auto rule = decodeRule(ruleNode, budget, name);
        if (!rule) return std::unexpected(rule.error());
        cat.Rules.push_back(std::move(*rule));
      }
    } else {
      return unknownKey(*p.key, "category " + Quote(name));
    }
  }
  return cat;
}

Result<PresetConfig> decodeConfig(const Node* root, const std::vector<Category>& cats,
                                  Budget& budget) {
  PresetConfig config;
  if (root == nullptr || isNull(*root)) return config;
  for (const Pair& p : pairs(*root)) {
    if (!keyIs(*p.key, "schema_version")) continue;
    auto v = toInt(*p.value);
    if (!v) return std::unexpected(v.error());
    config.SchemaVersion = *v;
  }
  for (const Category& cat : cats) {
    auto rules = decodeCategory(*cat.value, budget, cat.name);
    if (!rules) return std::unexpected(rules.error());
    // 1 and "1" are different YAML keys but the same category name.
    if (!config.Rules.emplace(cat.name, std::move(*rules)).second) {
      return parseError(fmt::format("duplicate category {}", Quote(cat.name)));
    }
  }
  return config;
}

}  // namespace

Result<PresetConfig> ParsePresets(std::string_view content) {
  auto doc = yaml::Parse(content);
  if (!doc) return std::unexpected(wrap(kParseFailed, doc.error()));
  Budget budget(doc->nodes.size());
  const Node* root = doc->root ? Deref(doc->root) : nullptr;

  auto rules = rulesMapping(root, budget);
  if (!rules) return std::unexpected(rules.error());
  auto cats = categories(*rules, budget);
  if (!cats) return std::unexpected(cats.error());
  if (auto shape = checkShape(*cats, budget); !shape) return std::unexpected(shape.error());

  return decodeConfig(root, *cats, budget);
}

}  // namespace relvet::preset
