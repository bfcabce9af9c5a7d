#pragma once
// SHA-256 digests and the sha256sum-format checksums file a release publishes.
#include <string>
#include <string_view>

#include "support/error.hpp"

namespace relvet::selfupdate {

// 64 lower-case hexadecimal digits.
Result<std::string> Sha256Hex(std::string_view data);

// The digest listed for fileName ("<64 hex>  <name>" or "<64 hex> *<name>" per line),
// lower-cased. Fails when no well-formed line names the file.
Result<std::string> FindDigest(std::string_view checksums, std::string_view fileName);

}  // namespace relvet::selfupdate
