#include "preset/yaml_tree.hpp"

#include <yaml.h>

#include <charconv>
#include <new>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>

#include "text/quote.hpp"

namespace relvet::preset::yaml {
namespace {

using text::Quote;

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

// Collections nest no deeper than this; real preset files need five levels.
constexpr size_t kMaxDepth = 64;

std::string markText(const yaml_mark_t& mark) {
  return fmt::format("line {}, column {}", mark.line + 1, mark.column + 1);
}

// "?" for an untagged plain scalar or collection, "!" for an untagged quoted scalar.
std::string tagOf(const yaml_char_t* tag, bool plain) {
  if (tag != nullptr) return reinterpret_cast<const char*>(tag);
  return plain ? "?" : "!";
}

std::string anchorOf(const yaml_char_t* anchor) {
  return anchor == nullptr ? std::string() : reinterpret_cast<const char*>(anchor);
}

bool isNullWord(std::string_view v) {
  return v.empty() || v == "~" || v == "null" || v == "Null" || v == "NULL";
}

// Builds the tree from libyaml's events. The tree is flat (every node is owned by the
// document), so neither building nor freeing it recurses.
class Builder {
 public:
  explicit Builder(Document& doc) : doc_(doc) {}

  // Takes one event; false once the first document is complete.
  bool take(const yaml_event_t& ev) {
    const yaml_mark_t& mark = ev.start_mark;
    switch (ev.type) {
      case YAML_DOCUMENT_END_EVENT:
      case YAML_STREAM_END_EVENT:
        return false;
      case YAML_ALIAS_EVENT: {
        auto it = anchors_.find(anchorOf(ev.data.alias.anchor));
        if (it == anchors_.end()) throw BuildError{markText(mark) + ": unknown anchor"};
        Node* node = make(Kind::Alias, mark, "", {});
        node->target = it->second;
        attach(node);
        break;
      }
      case YAML_SCALAR_EVENT: {
        const auto& sc = ev.data.scalar;
        std::string value(reinterpret_cast<const char*>(sc.value), sc.length);
        bool plain = sc.style == YAML_PLAIN_SCALAR_STYLE;
        if (sc.tag == nullptr && plain && isNullWord(value)) {
          attach(make(Kind::Null, mark, "?", anchorOf(sc.anchor)));
          break;
        }
        Node* node = make(Kind::Scalar, mark, tagOf(sc.tag, plain), anchorOf(sc.anchor));
        node->value = std::move(value);
        attach(node);
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
        open(make(Kind::Sequence, mark, tagOf(ev.data.sequence_start.tag, true),
                  anchorOf(ev.data.sequence_start.anchor)),
             mark);
        break;
      case YAML_MAPPING_START_EVENT:
        open(make(Kind::Mapping, mark, tagOf(ev.data.mapping_start.tag, true),
                  anchorOf(ev.data.mapping_start.anchor)),
             mark);
        break;
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        close();
        break;
      default:
        break;
    }
    return true;
  }

 private:
  struct Frame {
    Node* node;
    std::unordered_map<std::string, const Node*> keys;
    bool atKey;
  };

  Node* make(Kind kind, const yaml_mark_t& mark, std::string tag, const std::string& anchor) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->line = static_cast<int>(mark.line) + 1;
    node->column = static_cast<int>(mark.column) + 1;
    node->tag = std::move(tag);
    Node* raw = node.get();
    doc_.nodes.push_back(std::move(node));
    // Registered at the start so that an alias inside the node itself resolves.
    if (!anchor.empty()) anchors_[anchor] = raw;
    return raw;
  }

  void open(Node* node, const yaml_mark_t& mark) {
    if (open_.size() >= kMaxDepth) throw BuildError{markText(mark) + ": nesting too deep"};
    open_.push_back(Frame{node, {}, true});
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
  std::unordered_map<std::string, const Node*> anchors_;
};

// libyaml's own description of what it rejected, with where it found it.
std::string parserError(const yaml_parser_t& p) {
  std::string problem = p.problem != nullptr ? p.problem : "unknown error";
  switch (p.error) {
    case YAML_MEMORY_ERROR:
      return "libyaml: out of memory";
    case YAML_READER_ERROR:
      if (p.problem_value != -1) {
        return fmt::format("libyaml: byte {}: {} (#{:X})", p.problem_offset, problem,
                           p.problem_value);
      }
      return fmt::format("libyaml: byte {}: {}", p.problem_offset, problem);
    default:
      break;
  }
  std::string out = fmt::format("libyaml: {}: {}", markText(p.problem_mark), problem);
  if (p.context != nullptr) {
    out += fmt::format(" ({} at {})", p.context, markText(p.context_mark));
  }
  return out;
}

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
  yaml_parser_t parser;
  if (yaml_parser_initialize(&parser) == 0) return fail("libyaml: out of memory");
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  Builder builder(doc);
  std::optional<std::string> error;
  for (bool more = true; more;) {
    yaml_event_t event;
    if (yaml_parser_parse(&parser, &event) == 0) {
      error = parserError(parser);
      break;
    }
    try {
      more = builder.take(event);
    } catch (const BuildError& e) {
      error = e.message;
      more = false;
    } catch (const std::bad_alloc&) {
      error = "libyaml: out of memory";
      more = false;
    }
    yaml_event_delete(&event);
  }
  yaml_parser_delete(&parser);
  if (error) return fail(*error);
  return doc;
}

}  // namespace relvet::preset::yaml
