/*
 * Path handling that works on the text alone; only Abs asks the system, for the current directory.
 * Clean defines the canonical form, and Join, Dir, Abs and Rel hand back results in that form,
 * while Base and Ext merely cut the text they get. Join skips Clean when IsPlainName and IsClean
 * show it would change nothing, so a change to Clean's rules has to be made in those two as well.
 * Symbolic links are not looked at: "link/.." becomes "." wherever link points.
 */
#include "paths.hpp"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace relvet::paths {

std::string Clean(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    size_t j = i;
    while (j < path.size() && path[j] != '/') ++j;
    std::string_view elem = path.substr(i, j - i);
    i = j;
    if (elem.empty() || elem == ".") continue;
    if (elem == "..") {
      // A ".." cancels a named element but not another "..": "a/../../b" drops a, keeps the second
      // ".." and gives "../b". At the root there is nothing above, so "/../b" gives "/b".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(elem);
      }
      continue;
    }
    parts.push_back(elem);
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '/';
    out += parts[k];
  }
  if (out.empty()) return ".";
  return out;
}

namespace {

// Whether Clean would hand path back as it is.
bool IsClean(std::string_view path) {
  if (path == "/" || path == ".") return true;
  if (path.empty() || path.back() == '/') return false;
  const bool rooted = path.front() == '/';
  bool named = false;  // an element other than ".." came before
  for (size_t i = rooted ? 1 : 0; i <= path.size();) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view elem = path.substr(i, j - i);
    if (elem.empty() || elem == ".") return false;
    if (elem == "..") {
      // Leading ".." elements of a relative path stay, so "../../a" is clean, but "a/.." and "/.."
      // are not.
      if (rooted || named) return false;  // Clean takes it away
    } else {
      named = true;
    }
    i = j + 1;
  }
  return true;
}

// One element a folder listing can hold: Clean leaves it as it is below any folder.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

std::string JoinPlain(std::string_view folder, std::string_view name) {
  // Clean would drop a leading "./", so the name stands alone.
  if (folder == ".") return std::string(name);
  std::string s;
  s.reserve(folder.size() + 1 + name.size());
  s += folder;
  if (folder != "/") s += '/';
  s += name;
  return s;
}

std::string Join(std::string_view a, std::string_view b) {
  // The walks join each listed name to its folder: most joins need no cleaning at all.
  if (IsPlainName(b) && IsClean(a)) return JoinPlain(a, b);
  // Two empty parts stay empty, where Clean would give ".".
  if (a.empty() && b.empty()) return "";
  if (a.empty()) return Clean(b);
  if (b.empty()) return Clean(a);
  std::string s(a);
  s += '/';
  s += b;
  return Clean(s);
}

std::string Dir(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // The slash is kept in the cut so that "/x" gives "/" and not "."; "a/b/" therefore gives "a/b".
  return Clean(path.substr(0, slash + 1));
}

std::string Base(std::string_view path) {
  if (path.empty()) return ".";
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return "/";
  size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path = path.substr(slash + 1);
  return std::string(path);
}

Result<std::string> Abs(std::string_view path) {
  if (!path.empty() && path.front() == '/') return Clean(path);
  std::string cwd(4096, '\0');
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return std::unexpected(SysError("getwd", "", errno));
    cwd.resize(cwd.size() * 2);
  }
  // Cuts the buffer at the terminating NUL; the padding would otherwise end up inside the joined
  // path.
  cwd.resize(std::char_traits<char>::length(cwd.c_str()));
  return Join(cwd, path);
}

static std::vector<std::string_view> Split(std::string_view p) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    if (j > i) out.push_back(p.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

Result<std::string> Rel(std::string_view base, std::string_view target) {
  std::string b = Clean(base), t = Clean(target);
  if ((b.front() == '/') != (t.front() == '/')) {
    return Fail("Rel: can't make " + t + " relative to " + b);
  }
  if (b == t) return std::string(".");
  // "." counts as no elements; as a real one it would add a false "..", turning "a" relative to
  // "." into "../a".
  std::string_view bv = b == "." ? std::string_view() : std::string_view(b);
  std::string_view tv = t == "." ? std::string_view() : std::string_view(t);
  auto bp = Split(bv), tp = Split(tv);
  size_t k = 0;
  while (k < bp.size() && k < tp.size() && bp[k] == tp[k]) ++k;
  for (size_t m = k; m < bp.size(); ++m) {
    // Stepping back out of a ".." would need the name of the folder it left, which the text
    // doesn't hold.
    if (bp[m] == "..") return Fail("Rel: can't make " + t + " relative to " + b);
  }
  std::string out;
  // One ".." for each base element past the shared prefix: from "/a/b/c" to "/a/d" one element is
  // shared, giving "../.." and then "/d".
  for (size_t m = k; m < bp.size(); ++m) out += out.empty() ? ".." : "/..";
  for (size_t m = k; m < tp.size(); ++m) {
    if (!out.empty()) out += '/';
    out += tp[m];
  }
  return out.empty() ? std::string(".") : out;
}

// Searches backwards and stops at a '/', so "a.b/c" has no extension, "x.tar.gz" gives ".gz" and
// ".sfv" is returned whole.
std::string Ext(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    char c = path[i - 1];
    if (c == '/') break;
    if (c == '.') return std::string(path.substr(i - 1));
  }
  return "";
}

}  // namespace relvet::paths
