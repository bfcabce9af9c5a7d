#pragma once
// JSON report writer: the layout every command's --json output shares.
#include <nlohmann/json.hpp>
#include <string>

namespace relvet::report {

// Two-space indentation, keys in insertion order, one final line feed. Text stays
// UTF-8 except < > & U+2028 U+2029, which are escaped so the output is safe to embed
// in HTML. Invalid UTF-8 in keys or values becomes U+FFFD per bad byte; never throws.
std::string DumpJson(const nlohmann::ordered_json& doc);
// The same document compact, on one line (JSON Lines): no line feed but the final one.
std::string DumpJsonLine(const nlohmann::ordered_json& doc);

// Copy of doc with every key and string value passed through ToValidUTF8.
nlohmann::ordered_json WithValidUTF8(const nlohmann::ordered_json& doc);

}  // namespace relvet::report
