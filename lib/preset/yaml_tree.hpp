#pragma once
// A small YAML document tree built from libyaml's parser events: the preset loader needs to
// reject duplicate keys and to see whether a scalar was quoted, which a generic node API
// would hide.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.hpp"

namespace relvet::preset::yaml {

enum class Kind { Null, Scalar, Sequence, Mapping, Alias };

// What a scalar resolves to: the YAML 1.2 core schema, with the integer forms of LooksInt.
enum class ScalarType { Null, Bool, Int, Float, String };

struct Node {
  yaml::Kind Kind = yaml::Kind::Null;
  int Line = 0;    // 1-based
  int Column = 0;  // 1-based
  // "?" for an untagged plain scalar, "!" for an untagged quoted one, else the full tag.
  std::string Tag;
  std::string Value;  // scalar text
  // Sequence items, or mapping keys and values interleaved (key, value, key, value...).
  std::vector<const Node*> Items;
  const Node* Target = nullptr;  // the anchored node an alias stands for
};

// Owns every node; aliases may form cycles, so nodes link by plain pointers.
struct Document {
  std::vector<std::unique_ptr<Node>> Nodes;
  const Node* Root = nullptr;  // nullptr for an empty stream
};

// Parses the first document of text. Rejects what libyaml rejects, duplicate mapping keys at
// any depth and collections nested more than 64 deep; the error text carries the line and
// column.
Result<Document> Parse(std::string_view text);

// Follows aliases to the node they stand for.
const Node* Deref(const Node* node);

ScalarType Resolve(const Node& scalar);

// Integer syntax: an optional sign, then 0x hex, 0o or leading-0 octal, 0b binary or decimal
// digits, with underscores allowed between digits ("1_000", "017" is 15).
bool LooksInt(std::string_view text);
// The value of an integer in that syntax; nullopt when the syntax is wrong or it does not
// fit in 64 bits.
std::optional<int64_t> IntValue(std::string_view text);

// "line L, column C: " prefix for messages about a node.
std::string At(const Node& node);

}  // namespace relvet::preset::yaml
