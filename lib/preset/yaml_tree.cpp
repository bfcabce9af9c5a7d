#include "preset/yaml_tree.hpp"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <charconv>
#include <sstream>
#include <unordered_map>

#include <fmt/format.h>

#include "preset/quote.hpp"

namespace relvet::preset::yaml {
namespace {

constexpr std::string_view kTagPrefix = "tag:yaml.org,2002:";

bool isDigits(std::string_view s, std::string_view allowed) {
  if (s.empty()) return false;
  for (char c : s) {
    if (allowed.find(c) == std::string_view::npos) return false;
  }
  return true;
}

constexpr std::string_view kDec = "0123456789";

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?, plus inf and nan.
bool looksFloat(std::string_view s) {
  if (s == ".nan" || s == ".NaN" || s == ".NAN") return true;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  if (s == ".inf" || s == ".Inf" || s == ".INF") return true;
  size_t i = 0, intDigits = 0, fracDigits = 0;
  bool dot = false;
  while (i < s.size() && kDec.find(s[i]) != std::string_view::npos) ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    dot = true;
    ++i;
    while (i < s.size() && kDec.find(s[i]) != std::string_view::npos) ++i, ++fracDigits;
  }
  if (intDigits == 0 && fracDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (!isDigits(s.substr(i), kDec)) return false;
    return true;
  }
  // Digits alone are never a float: "08", which is no octal number, stays text.
  return i == s.size() && dot;
}

// What makes two mapping keys equal: the resolved type and value, not the spelling of
// quotes. Nested aliases to collections count by identity, so that a key is never
// expanded beyond what is written.
std::string keyIdentity(const Node* node) {
  if (node->kind == Kind::Alias) {
    const Node* t = Deref(node);
    if (t->kind == Kind::Scalar || t->kind == Kind::Null) return keyIdentity(t);
    return fmt::format("*{}", static_cast<const void*>(t));
  }
  switch (node->kind) {
    case Kind::Null:
      return "~";
    case Kind::Scalar:
      switch (Resolve(*node)) {
        case ScalarType::Null: return "~";
        case ScalarType::Bool:
          return (node->value[0] == 't' || node->value[0] == 'T') ? "b1" : "b0";
        case ScalarType::Int: {
          auto n = IntValue(node->value);
          return n ? fmt::format("i{}", *n) : "i" + node->value;
        }
        case ScalarType::Float: return "f" + node->value;
        case ScalarType::String: return "s" + node->value;
      }
      return "s" + node->value;
    case Kind::Sequence: {
      std::string out = "[";
      for (const Node* item : node->items) out += keyIdentity(item) + ",";
      return out + "]";
    }
    case Kind::Mapping: {
      std::string out = "{";
      for (const Node* item : node->items) out += keyIdentity(item) + ",";
      return out + "}";
    }
    case Kind::Alias:
      break;
  }
  return "";
}

struct BuildError {
  std::string message;
};

class Builder : public YAML::EventHandler {
 public:
  explicit Builder(Document& doc) : doc_(doc) {}

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}

  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    attach(make(Kind::Null, mark, "?", anchor));
  }

  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    auto it = anchors_.find(anchor);
    if (it == anchors_.end()) {
      throw BuildError{fmt::format("line {}, column {}: unknown anchor", mark.line + 1,
                                   mark.column + 1)};
    }
    Node* node = make(Kind::Alias, mark, "", YAML::NullAnchor);
    node->target = it->second;
    attach(node);
  }

  void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                const std::string& value) override {
    Node* node = make(Kind::Scalar, mark, tag, anchor);
    node->value = value;
    attach(node);
  }

  void OnSequenceStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    open_.push_back(Frame{make(Kind::Sequence, mark, tag, anchor), {}, true});
  }
  void OnSequenceEnd() override { close(); }

  void OnMapStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    open_.push_back(Frame{make(Kind::Mapping, mark, tag, anchor), {}, true});
  }
  void OnMapEnd() override { close(); }

 private:
  struct Frame {
    Node* node;
    std::unordered_map<std::string, const Node*> keys;
    bool atKey;
  };

  Node* make(Kind kind, const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->line = mark.line + 1;
    node->column = mark.column + 1;
    node->tag = tag;
    Node* raw = node.get();
    doc_.nodes.push_back(std::move(node));
    // Registered at the start so that an alias inside the node itself resolves, as in yaml-cpp.
    if (anchor != YAML::NullAnchor) anchors_[anchor] = raw;
    return raw;
  }

  void close() {
    if (open_.empty()) return;
    Node* node = open_.back().node;
    open_.pop_back();
    attach(node);
  }

  void attach(const Node* node) {
    if (open_.empty()) {
      if (doc_.root == nullptr) doc_.root = node;
      return;
    }
    Frame& frame = open_.back();
    if (frame.node->kind == Kind::Mapping) {
      if (frame.atKey) checkKey(frame, node);
      frame.atKey = !frame.atKey;
    }
    frame.node->items.push_back(node);
  }

  void checkKey(Frame& frame, const Node* key) {
    auto [it, fresh] = frame.keys.emplace(keyIdentity(key), key);
    if (fresh) return;
    const Node* shown = Deref(key);
    std::string name = shown->kind == Kind::Scalar ? Quote(shown->value)
                       : shown->kind == Kind::Null ? "null"
                                                   : "(collection)";
    throw BuildError{fmt::format("{}duplicate key {}, first defined at line {}, column {}",
                                 At(*key), name, it->second->line, it->second->column)};
  }

  Document& doc_;
  std::vector<Frame> open_;
  std::unordered_map<YAML::anchor_t, const Node*> anchors_;
};

}  // namespace

const Node* Deref(const Node* node) {
  // An alias never names another alias node, but stay safe against chains.
  for (int hops = 0; node != nullptr && node->kind == Kind::Alias && hops < 64; ++hops) {
    node = node->target;
  }
  return node;
}

namespace {

struct IntSyntax {
  bool negative = false;
  int base = 10;
  std::string digits;  // underscores removed
};

// [-+]? then 0x hex, 0o octal, 0b binary, 0 followed by octal digits, or decimal; an
// underscore may stand anywhere between two digits. This is the core schema plus the
// forms YAML 1.1 files commonly use.
std::optional<IntSyntax> intSyntax(std::string_view s) {
  IntSyntax out;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    out.negative = s[0] == '-';
    s.remove_prefix(1);
  }
  std::string_view allowed = kDec;
  if (s.starts_with("0x")) {
    out.base = 16;
    allowed = "0123456789abcdefABCDEF";
    s.remove_prefix(2);
  } else if (s.starts_with("0o") || s.starts_with("0b")) {
    out.base = s[1] == 'o' ? 8 : 2;
    allowed = s[1] == 'o' ? "01234567" : "01";
    s.remove_prefix(2);
  } else if (s.size() > 1 && s[0] == '0') {
    out.base = 8;  // the leading zero stays: it is an octal digit too
    allowed = "01234567";
  }
  if (s.empty() || s.front() == '_' || s.back() == '_') return std::nullopt;
  for (char c : s) {
    if (c == '_') continue;
    if (allowed.find(c) == std::string_view::npos) return std::nullopt;
    out.digits.push_back(c);
  }
  return out;
}

}  // namespace

bool LooksInt(std::string_view s) { return intSyntax(s).has_value(); }

std::optional<int64_t> IntValue(std::string_view s) {
  auto syntax = intSyntax(s);
  if (!syntax) return std::nullopt;
  const std::string& d = syntax->digits;
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), magnitude, syntax->base);
  if (ec != std::errc() || end != d.data() + d.size()) return std::nullopt;
  constexpr uint64_t kMax = static_cast<uint64_t>(INT64_MAX);
  if (syntax->negative) {
    if (magnitude > kMax + 1) return std::nullopt;
    return magnitude == kMax + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

ScalarType Resolve(const Node& scalar) {
  if (scalar.kind == Kind::Null) return ScalarType::Null;
  const std::string& tag = scalar.tag;
  const std::string& v = scalar.value;
  if (tag == "?") {
    if (v.empty() || v == "~" || v == "null" || v == "Null" || v == "NULL") {
      return ScalarType::Null;
    }
    if (v == "true" || v == "True" || v == "TRUE" || v == "false" || v == "False" ||
        v == "FALSE") {
      return ScalarType::Bool;
    }
    if (LooksInt(v)) return ScalarType::Int;
    if (looksFloat(v)) return ScalarType::Float;
    return ScalarType::String;
  }
  if (tag.starts_with(kTagPrefix)) {
    std::string_view name = std::string_view(tag).substr(kTagPrefix.size());
    if (name == "null") return ScalarType::Null;
    if (name == "bool") return ScalarType::Bool;
    if (name == "int") return ScalarType::Int;
    if (name == "float") return ScalarType::Float;
  }
  return ScalarType::String;
}

std::string At(const Node& node) {
  return fmt::format("line {}, column {}: ", node.line, node.column);
}

Result<Document> Parse(std::string_view text) {
  Document doc;
  std::istringstream in{std::string(text)};
  try {
    YAML::Parser parser(in);
    Builder builder(doc);
    parser.HandleNextDocument(builder);
  } catch (const BuildError& e) {
    return fail(e.message);
  } catch (const YAML::Exception& e) {
    return fail(e.what());
  }
  return doc;
}

}  // namespace relvet::preset::yaml
