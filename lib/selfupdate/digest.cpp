/*
 * Computes SHA-256 digests through libcrypto and looks up the expected digest of a file in a
 * checksums text. Both functions yield 64 lower-case hex digits, so their results can be compared
 * as plain strings. FindDigest works on text alone and needs no library.
 */
#include "selfupdate/digest.hpp"

#include <cctype>
#include <memory>

#include <fmt/format.h>

#include "selfupdate/dynlib.hpp"

namespace relvet::selfupdate {
namespace {

// Carries the function table because the free function is reached through its pointer; the table
// is a static in LoadCrypto and so outlives the context.
struct MdDeleter {
  const dynlib::Crypto* Lib;
  void operator()(EVP_MD_CTX* ctx) const { Lib->EVP_MD_CTX_free(ctx); }
};

bool IsHexDigest(std::string_view s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

Result<std::string> Sha256Hex(std::string_view data) {
  auto lib = dynlib::LoadCrypto();
  if (!lib) return std::unexpected(Wrap("cannot compute SHA-256", lib.error()));
  const dynlib::Crypto& c = **lib;
  std::unique_ptr<EVP_MD_CTX, MdDeleter> ctx(c.EVP_MD_CTX_new(), MdDeleter{&c});
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // A null context ends the chain before it is used; these calls report success as 1.
  if (!ctx || c.EVP_DigestInit_ex(ctx.get(), c.EVP_sha256(), nullptr) != 1 ||
      c.EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
      c.EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) {
    return Fail("cannot compute SHA-256");
  }
  std::string hex;
  hex.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) hex += fmt::format("{:02x}", md[i]);
  return hex;
}

Result<std::string> FindDigest(std::string_view checksums, std::string_view fileName) {
  size_t pos = 0;
  while (pos < checksums.size()) {
    size_t end = checksums.find('\n', pos);
    if (end == std::string_view::npos) end = checksums.size();
    std::string_view line = checksums.substr(pos, end - pos);
    pos = end + 1;
    // Without this, CRLF line ends would leave a carriage return on the name and nothing would
    // match.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // "<digest><blank><blank or *><name>"
    if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*')) continue;
    // The digest fills offsets 0 to 63 and the separators 64 and 65, so the name starts at 66 and
    // the shortest useful line has 67 characters.
    std::string_view digest = line.substr(0, 64);
    if (!IsHexDigest(digest) || line.substr(66) != fileName) continue;
    std::string out(digest);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  return Fail(fmt::format("no SHA-256 digest listed for {}", fileName));
}

}  // namespace relvet::selfupdate
