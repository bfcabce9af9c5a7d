#include "release/volumes.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "support/paths.hpp"

namespace relvet::release {
namespace {

enum class Style { Old, New, Split };

// A name read as a volume: Stem + Number digits + Tail rebuilds it. Index orders the volumes
// of a set; the first volume of a set has index 0 (old style) or 1.
struct Volume {
  Style Kind = Style::Old;
  std::string Name;
  std::string Base;  // the set's name: what comes before the volume suffix
  std::string Stem;  // the name up to the volume number
  std::string Tail;  // what follows the volume number
  size_t Digits = 0;
  long Index = 0;
};

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (Lower(s[s.size() - suffix.size() + i]) != suffix[i]) return false;
  }
  return true;
}

// Digits ending at end (exclusive), at most max of them; the position of the first.
size_t DigitsBefore(std::string_view s, size_t end, size_t max) {
  size_t start = end;
  while (start > 0 && end - start < max && IsDigit(s[start - 1])) --start;
  return start;
}

long Number(std::string_view digits) {
  long n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// "x.part07.rar": new style, unless old-style volumes continue "x.part07" itself.
std::optional<Volume> NewStyle(std::string_view name) {
  if (!EndsWithNoCase(name, ".rar")) return std::nullopt;
  const size_t end = name.size() - 4;
  const size_t start = DigitsBefore(name, end, 4);
  if (start == end || start < 6 || !EndsWithNoCase(name.substr(0, start), ".part")) {
    return std::nullopt;
  }
  Volume v{Style::New,
           std::string(name),
           std::string(name.substr(0, start - 5)),
           std::string(name.substr(0, start)),
           std::string(name.substr(end)),
           end - start,
           Number(name.substr(start, end - start))};
  if (v.Base.empty()) return std::nullopt;
  return v;
}

// "x.rar" (index 0), "x.r00" (1) … "x.r99" (100), "x.s00" (101) … up to "x.z99".
std::optional<Volume> OldStyle(std::string_view name) {
  if (EndsWithNoCase(name, ".rar")) {
    if (name.size() == 4) return std::nullopt;
    const std::string base(name.substr(0, name.size() - 4));
    return Volume{Style::Old, std::string(name),
                  base,       base + std::string(name.substr(name.size() - 4, 2)),
                  "",         0,
                  0};
  }
  if (name.size() < 5 || name[name.size() - 4] != '.') return std::nullopt;
  const char letter = Lower(name[name.size() - 3]);
  if (letter < 'r' || letter > 'z' || !IsDigit(name[name.size() - 2]) || !IsDigit(name.back())) {
    return std::nullopt;
  }
  return Volume{Style::Old,
                std::string(name),
                std::string(name.substr(0, name.size() - 4)),
                std::string(name.substr(0, name.size() - 2)),
                "",
                2,
                (letter - 'r') * 100 + Number(name.substr(name.size() - 2)) + 1};
}

// "x.001", "x.002", …: exactly three digits.
std::optional<Volume> Split(std::string_view name) {
  if (name.size() < 5 || name[name.size() - 4] != '.') return std::nullopt;
  const size_t start = name.size() - 3;
  if (DigitsBefore(name, name.size(), 3) != start) return std::nullopt;
  return Volume{Style::Split,
                std::string(name),
                std::string(name.substr(0, start - 1)),
                std::string(name.substr(0, start)),
                "",
                3,
                Number(name.substr(start))};
}

std::string LowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// The name of volume index of the set that v belongs to, in v's spelling.
std::string NameOf(const Volume& v, long index) {
  if (v.Kind != Style::Old) return v.Stem + fmt::format("{:0{}}", index, v.Digits) + v.Tail;
  // v.Stem ends with ".r" or ".R" (or another letter): its case spells the others.
  const bool upper = std::isupper(static_cast<unsigned char>(v.Stem.back())) != 0;
  if (index == 0) return v.Base + (upper ? ".RAR" : ".rar");
  const char letter = static_cast<char>('r' + (index - 1) / 100);
  return fmt::format("{}.{}{:02}", v.Base, upper ? static_cast<char>(std::toupper(letter)) : letter,
                     (index - 1) % 100);
}

}  // namespace

bool IsVolumeName(std::string_view name) { return NewStyle(name) || OldStyle(name) || Split(name); }

std::vector<VolumeSet> FindVolumeSets(const std::string& dir,
                                      const std::vector<std::string>& names) {
  std::set<std::string> oldBases;  // lower-case bases of old-style continuation volumes
  std::vector<Volume> volumes;
  for (const auto& name : names) {
    if (auto old = OldStyle(name); old && old->Index > 0) oldBases.insert(LowerText(old->Base));
  }
  for (const auto& name : names) {
    auto v = NewStyle(name);
    if (v && oldBases.contains(LowerText(name.substr(0, name.size() - 4)))) v.reset();
    if (!v) v = OldStyle(name);
    if (!v) v = Split(name);
    if (v) volumes.push_back(std::move(*v));
  }
  // Sets keyed by style and lower-case base; each holds its volumes by index.
  std::map<std::tuple<Style, std::string>, std::map<long, const Volume*>> sets;
  for (const auto& v : volumes) sets[{v.Kind, LowerText(v.Base)}].emplace(v.Index, &v);
  std::vector<VolumeSet> out;
  for (const auto& [key, members] : sets) {
    const Volume& any = *members.begin()->second;
    // Split sets count from .001, or from .000 when there is one.
    const long first = any.Kind == Style::Old || members.begin()->first == 0 ? 0 : 1;
    VolumeSet set;
    set.First = paths::Join(dir, NameOf(any, first));
    for (long i = first; i <= members.rbegin()->first; ++i) {
      auto it = members.find(i);
      if (it == members.end()) {
        set.Missing.push_back(paths::Join(dir, NameOf(any, i)));
      } else {
        set.Volumes.push_back(paths::Join(dir, it->second->Name));
      }
    }
    out.push_back(std::move(set));
  }
  std::sort(out.begin(), out.end(),
            [](const VolumeSet& a, const VolumeSet& b) { return a.First < b.First; });
  return out;
}

}  // namespace relvet::release
