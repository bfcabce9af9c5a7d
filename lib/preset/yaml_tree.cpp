/*
 * Parses YAML text into a flat list of linked nodes and decides what type each scalar has. Parse
 * pulls libyaml events one at a time and hands them to a Builder, which keeps a stack of open
 * collections and attaches a collection to its parent only once it is complete. Errors inside the
 * Builder travel as exceptions and become an error result in Parse, after libyaml's memory is
 * released. The same integer and type rules serve the duplicate-key check and the public
 * functions.
 */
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

// libyaml expands the "!!" shorthand, so "!!int" arrives as this prefix followed by "int".
constexpr std::string_view kTagPrefix = "tag:yaml.org,2002:";

// Empty input is refused, which is what makes "1e" and "1e+" text and not floats.
bool IsDigits(std::string_view s, std::string_view allowed) {
  if (s.empty()) return false;
  for (char c : s) {
    if (allowed.find(c) == std::string_view::npos) return false;
  }
  return true;
}

constexpr std::string_view kDec = "0123456789";

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?, plus inf and nan.
bool LooksFloat(std::string_view s) {
  // Tested before the sign is stripped: "-.inf" is a float, but "-.nan" is text.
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
  // At least one digit is needed on either side of the dot, so ".", "-" and ".e5" stay text.
  if (intDigits == 0 && fracDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (!IsDigits(s.substr(i), kDec)) return false;
    return true;
  }
  // Digits alone are never a float: "08", which is no octal number, stays text.
  return i == s.size() && dot;
}

// What makes two mapping keys equal: the resolved type and value, not the spelling of
// quotes. Nested aliases to collections count by identity, so that a key is never
// expanded beyond what is written.
std::string KeyIdentity(const Node* node) {
  if (node->Kind == Kind::Alias) {
    // An alias to a scalar takes the scalar's own identity, so it collides with the same value
    // written out. An alias to a collection gives only an address, which also ends the recursion
    // when a collection contains itself.
    const Node* t = Deref(node);
    if (t->Kind == Kind::Scalar || t->Kind == Kind::Null) return KeyIdentity(t);
    return fmt::format("*{}", static_cast<const void*>(t));
  }
  switch (node->Kind) {
    case Kind::Null:
      return "~";
    case Kind::Scalar:
      // The leading letter keeps types apart: the integer 1 gives "i1" and the quoted "1" gives
      // "s1", so both may be keys of one mapping.
      switch (Resolve(*node)) {
        case ScalarType::Null:
          return "~";
        case ScalarType::Bool:
          return (node->Value[0] == 't' || node->Value[0] == 'T') ? "b1" : "b0";
        case ScalarType::Int: {
          // Integers compare by value, so 16 and 0x10 are the same key. One that does not fit in
          // 64 bits falls back to its spelling.
          auto n = IntValue(node->Value);
          return n ? fmt::format("i{}", *n) : "i" + node->Value;
        }
        case ScalarType::Float:
          return "f" + node->Value;
        case ScalarType::String:
          return "s" + node->Value;
      }
      return "s" + node->Value;
    case Kind::Sequence: {
      std::string out = "[";
      for (const Node* item : node->Items) out += KeyIdentity(item) + ",";
      return out + "]";
    }
    case Kind::Mapping: {
      std::string out = "{";
      for (const Node* item : node->Items) out += KeyIdentity(item) + ",";
      return out + "}";
    }
    case Kind::Alias:
      break;
  }
  return "";
}

// Thrown by Builder and caught in Parse. Message already starts with the position.
struct BuildError {
  std::string Message;
};

// Collections nest no deeper than this; real preset files need five levels.
constexpr size_t kMaxDepth = 64;

// libyaml counts lines and columns from 0, people from 1.
std::string MarkText(const yaml_mark_t& mark) {
  return fmt::format("line {}, column {}", mark.line + 1, mark.column + 1);
}

// "?" for an untagged plain scalar or collection, "!" for an untagged quoted scalar.
std::string TagOf(const yaml_char_t* tag, bool plain) {
  if (tag != nullptr) return reinterpret_cast<const char*>(tag);
  return plain ? "?" : "!";
}

// An empty result means "no anchor", and Make then registers nothing.
std::string AnchorOf(const yaml_char_t* anchor) {
  return anchor == nullptr ? std::string() : reinterpret_cast<const char*>(anchor);
}

// Resolve repeats this list of words; the two must stay in step.
bool IsNullWord(std::string_view v) {
  return v.empty() || v == "~" || v == "null" || v == "Null" || v == "NULL";
}

// Builds the tree from libyaml's events. The tree is flat (every node is owned by the
// document), so neither building nor freeing it recurses.
class Builder {
 public:
  explicit Builder(Document& doc) : doc_(doc) {}

  // Takes one event; false once the first document is complete.
  bool Take(const yaml_event_t& ev) {
    const yaml_mark_t& mark = ev.start_mark;
    switch (ev.type) {
      case YAML_DOCUMENT_END_EVENT:
      case YAML_STREAM_END_EVENT:
        return false;
      case YAML_ALIAS_EVENT: {
        // The map holds the latest node for a name. Reusing an anchor name redirects later
        // aliases, while earlier ones keep the target they already have.
        auto it = anchors_.find(AnchorOf(ev.data.alias.anchor));
        if (it == anchors_.end()) throw BuildError{MarkText(mark) + ": unknown anchor"};
        Node* node = Make(Kind::Alias, mark, "", {});
        node->Target = it->second;
        Attach(node);
        break;
      }
      case YAML_SCALAR_EVENT: {
        const auto& sc = ev.data.scalar;
        // The length is passed because a double-quoted scalar may hold a NUL character.
        std::string value(reinterpret_cast<const char*>(sc.value), sc.length);
        bool plain = sc.style == YAML_PLAIN_SCALAR_STYLE;
        // Only an untagged plain scalar becomes a Null node. A quoted "null" or "" stays a Scalar
        // with tag "!", which Resolve reports as a string.
        if (sc.tag == nullptr && plain && IsNullWord(value)) {
          Attach(Make(Kind::Null, mark, "?", AnchorOf(sc.anchor)));
          break;
        }
        Node* node = Make(Kind::Scalar, mark, TagOf(sc.tag, plain), AnchorOf(sc.anchor));
        node->Value = std::move(value);
        Attach(node);
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
        Open(Make(Kind::Sequence, mark, TagOf(ev.data.sequence_start.tag, true),
                  AnchorOf(ev.data.sequence_start.anchor)),
             mark);
        break;
      case YAML_MAPPING_START_EVENT:
        Open(Make(Kind::Mapping, mark, TagOf(ev.data.mapping_start.tag, true),
                  AnchorOf(ev.data.mapping_start.anchor)),
             mark);
        break;
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        Close();
        break;
      default:
        break;
    }
    return true;
  }

 private:
  // One collection still being filled. Keys maps each key's identity to its first node, for the
  // error message. Keys and AtKey matter only for mappings, where libyaml delivers keys and values
  // in turn, starting with a key.
  struct Frame {
    yaml::Node* Node;
    std::unordered_map<std::string, const yaml::Node*> Keys;
    bool AtKey;
  };

  Node* Make(Kind kind, const yaml_mark_t& mark, std::string tag, const std::string& anchor) {
    auto node = std::make_unique<Node>();
    node->Kind = kind;
    node->Line = static_cast<int>(mark.line) + 1;
    node->Column = static_cast<int>(mark.column) + 1;
    node->Tag = std::move(tag);
    Node* raw = node.get();
    // Growing the vector moves the owning pointers, not the nodes, so raw pointers held in Items,
    // Target and anchors_ stay valid.
    doc_.Nodes.push_back(std::move(node));
    // Registered at the start so that an alias inside the node itself resolves.
    if (!anchor.empty()) anchors_[anchor] = raw;
    return raw;
  }

  void Open(Node* node, const yaml_mark_t& mark) {
    // Checked before the push: 64 open collections are accepted and the 65th is refused. This also
    // bounds the recursion in KeyIdentity.
    if (open_.size() >= kMaxDepth) throw BuildError{MarkText(mark) + ": nesting too deep"};
    open_.push_back(Frame{node, {}, true});
  }

  void Close() {
    if (open_.empty()) return;
    Node* node = open_.back().Node;
    open_.pop_back();
    // Attaching must wait until the end event. A collection used as a mapping key is compared by
    // its contents, which are incomplete before then.
    Attach(node);
  }

  // Gives a finished node to the innermost open collection, or makes it the root when none is
  // open. In a mapping it also flips between key and value, so each node must pass through here
  // exactly once.
  void Attach(const Node* node) {
    if (open_.empty()) {
      if (doc_.Root == nullptr) doc_.Root = node;
      return;
    }
    Frame& frame = open_.back();
    if (frame.Node->Kind == Kind::Mapping) {
      if (frame.AtKey) CheckKey(frame, node);
      frame.AtKey = !frame.AtKey;
    }
    frame.Node->Items.push_back(node);
  }

  // Keys are compared by identity, so a and "a" in one mapping clash: both give "sa".
  void CheckKey(Frame& frame, const Node* key) {
    auto [it, fresh] = frame.Keys.emplace(KeyIdentity(key), key);
    if (fresh) return;
    // The message shows the value an alias key stands for, but the position of the alias itself.
    const Node* shown = Deref(key);
    std::string name = shown->Kind == Kind::Scalar ? Quote(shown->Value)
                       : shown->Kind == Kind::Null ? "null"
                                                   : "(collection)";
    throw BuildError{fmt::format("{}duplicate key {}, first defined at line {}, column {}",
                                 At(*key), name, it->second->Line, it->second->Column)};
  }

  Document& doc_;
  std::vector<Frame> open_;
  std::unordered_map<std::string, const Node*> anchors_;
};

// libyaml's own description of what it rejected, with where it found it.
std::string ParserError(const yaml_parser_t& p) {
  std::string problem = p.problem != nullptr ? p.problem : "unknown error";
  switch (p.error) {
    // Running out of memory has no useful position in the text.
    case YAML_MEMORY_ERROR:
      return "libyaml: out of memory";
    case YAML_READER_ERROR:
      // Reader errors concern raw input, so they are located by byte offset, not by line. A
      // problem_value of -1 means there is no offending value to show.
      if (p.problem_value != -1) {
        return fmt::format("libyaml: byte {}: {} (#{:X})", p.problem_offset, problem,
                           p.problem_value);
      }
      return fmt::format("libyaml: byte {}: {}", p.problem_offset, problem);
    default:
      break;
  }
  std::string out = fmt::format("libyaml: {}: {}", MarkText(p.problem_mark), problem);
  // The context says what was being parsed and where that began, often far above the problem
  // itself.
  if (p.context != nullptr) {
    out += fmt::format(" ({} at {})", p.context, MarkText(p.context_mark));
  }
  return out;
}

}  // namespace

// Null in gives null out. Take creates alias nodes without an anchor name, so an alias cannot
// become another alias's target.
const Node* Deref(const Node* node) {
  // An alias never names another alias node, but stay safe against chains.
  for (int hops = 0; node != nullptr && node->Kind == Kind::Alias && hops < 64; ++hops) {
    node = node->Target;
  }
  return node;
}

namespace {

struct IntSyntax {
  bool Negative = false;
  int Base = 10;
  std::string Digits;  // underscores removed
};

// [-+]? then 0x hex, 0o octal, 0b binary, 0 followed by octal digits, or decimal; an
// underscore may stand anywhere between two digits. This is the core schema plus the
// forms YAML 1.1 files commonly use.
std::optional<IntSyntax> ParseIntSyntax(std::string_view s) {
  IntSyntax out;
  // The sign goes first, so "-0x1F" is accepted with base 16.
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    out.Negative = s[0] == '-';
    s.remove_prefix(1);
  }
  std::string_view allowed = kDec;
  // Prefixes are lower case only: "0X1F" falls to the leading-zero case, where X is no octal
  // digit, and so is not an integer.
  if (s.starts_with("0x")) {
    out.Base = 16;
    allowed = "0123456789abcdefABCDEF";
    s.remove_prefix(2);
  } else if (s.starts_with("0o") || s.starts_with("0b")) {
    out.Base = s[1] == 'o' ? 8 : 2;
    allowed = s[1] == 'o' ? "01234567" : "01";
    s.remove_prefix(2);
  } else if (s.size() > 1 && s[0] == '0') {
    out.Base = 8;  // the leading zero stays: it is an octal digit too
    allowed = "01234567";
  }
  // Runs after the prefix is removed, so it also refuses "0x" with no digits and "0x_1".
  if (s.empty() || s.front() == '_' || s.back() == '_') return std::nullopt;
  for (char c : s) {
    if (c == '_') continue;
    if (allowed.find(c) == std::string_view::npos) return std::nullopt;
    out.Digits.push_back(c);
  }
  return out;
}

}  // namespace

bool LooksInt(std::string_view s) { return ParseIntSyntax(s).has_value(); }

std::optional<int64_t> IntValue(std::string_view s) {
  auto syntax = ParseIntSyntax(s);
  if (!syntax) return std::nullopt;
  const std::string& d = syntax->Digits;
  uint64_t magnitude = 0;
  // Too many digits for 64 bits is an error here, so LooksInt can be true for text that has no
  // IntValue.
  auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), magnitude, syntax->Base);
  if (ec != std::errc() || end != d.data() + d.size()) return std::nullopt;
  constexpr uint64_t kMax = static_cast<uint64_t>(INT64_MAX);
  if (syntax->Negative) {
    // The negative range reaches one further than the positive. That last value,
    // 9223372036854775808, is returned as INT64_MIN directly, because it cannot be held as a
    // positive int64_t and then negated.
    if (magnitude > kMax + 1) return std::nullopt;
    return magnitude == kMax + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

// Judges an untagged plain scalar by its text and a tagged one by its tag alone. "!!int abc" is
// therefore Int although IntValue returns nullopt for it, so callers must handle that case.
ScalarType Resolve(const Node& scalar) {
  if (scalar.Kind == Kind::Null) return ScalarType::Null;
  const std::string& tag = scalar.Tag;
  const std::string& v = scalar.Value;
  if (tag == "?") {
    if (v.empty() || v == "~" || v == "null" || v == "Null" || v == "NULL") {
      return ScalarType::Null;
    }
    if (v == "true" || v == "True" || v == "TRUE" || v == "false" || v == "False" || v == "FALSE") {
      return ScalarType::Bool;
    }
    if (LooksInt(v)) return ScalarType::Int;
    if (LooksFloat(v)) return ScalarType::Float;
    return ScalarType::String;
  }
  if (tag.starts_with(kTagPrefix)) {
    std::string_view name = std::string_view(tag).substr(kTagPrefix.size());
    if (name == "null") return ScalarType::Null;
    if (name == "bool") return ScalarType::Bool;
    if (name == "int") return ScalarType::Int;
    if (name == "float") return ScalarType::Float;
  }
  // Quoted scalars, "!!str" and unknown tags end here.
  return ScalarType::String;
}

std::string At(const Node& node) {
  return fmt::format("line {}, column {}: ", node.Line, node.Column);
}

Result<Document> Parse(std::string_view text) {
  Document doc;
  yaml_parser_t parser;
  if (yaml_parser_initialize(&parser) == 0) return Fail("libyaml: out of memory");
  // libyaml reads from text without copying it, so text must outlive the parser.
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  Builder builder(doc);
  // Errors are stored, not returned at once, so that every path after initialization reaches
  // yaml_parser_delete.
  std::optional<std::string> error;
  bool documentEnded = false;
  for (bool more = true; more;) {
    yaml_event_t event;
    if (yaml_parser_parse(&parser, &event) == 0) {
      error = ParserError(parser);
      break;
    }
    // Read before the event is deleted. It stays false for an empty stream, which ends without any
    // document and yields a null Root.
    documentEnded = event.type == YAML_DOCUMENT_END_EVENT;
    // An exception leaving this loop would skip the release of the event and the parser, so both
    // kinds thrown while building are turned into text here.
    try {
      more = builder.Take(event);
    } catch (const BuildError& e) {
      error = e.Message;
      more = false;
    } catch (const std::bad_alloc&) {
      error = "libyaml: out of memory";
      more = false;
    }
    yaml_event_delete(&event);
  }
  // Only the first document would be used, so a second one (a permissive copy pasted below,
  // say) is refused rather than silently ignored.
  if (!error && documentEnded) {
    yaml_event_t event;
    // Asking for one more event also reports a syntax error that follows the first document.
    if (yaml_parser_parse(&parser, &event) == 0) {
      error = ParserError(parser);
    } else {
      if (event.type != YAML_STREAM_END_EVENT) error = "preset file holds more than one document";
      yaml_event_delete(&event);
    }
  }
  yaml_parser_delete(&parser);
  if (error) return Fail(*error);
  // Moving the document out leaves its nodes where they are, so Root and the links between nodes
  // remain valid.
  return doc;
}

}  // namespace relvet::preset::yaml
