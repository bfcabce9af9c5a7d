#include "report/json_out.hpp"

#include <string_view>

#include "text/utf8.hpp"

namespace relvet::report {

namespace {

// Only reached inside string literals: these bytes never occur in JSON syntax.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

nlohmann::ordered_json WithValidUTF8(const nlohmann::ordered_json& doc) {
  if (doc.is_string()) {
    const auto& text = doc.get_ref<const std::string&>();
    return text::IsValidUTF8(text) ? doc : nlohmann::ordered_json(text::ToValidUTF8(text));
  }
  if (doc.is_array()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& item : doc) out.push_back(WithValidUTF8(item));
    return out;
  }
  if (doc.is_object()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : doc.items()) {
      out[text::ToValidUTF8(key)] = WithValidUTF8(value);
    }
    return out;
  }
  return doc;
}

std::string DumpJson(const nlohmann::ordered_json& doc) {
  // The replace handler is only a backstop: the text is already clean, and a
  // throwing dump would lose the whole report.
  std::string text =
      WithValidUTF8(doc).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::string out = EscapeHtml(text);
  out += '\n';
  return out;
}

std::string DumpJsonLine(const nlohmann::ordered_json& doc) {
  // Line feeds inside strings are escaped by the dump, so the document is one line.
  std::string out = EscapeHtml(
      WithValidUTF8(doc).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  out += '\n';
  return out;
}

}  // namespace relvet::report
