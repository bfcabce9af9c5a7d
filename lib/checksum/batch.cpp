#include "checksum/batch.hpp"

namespace relvet::checksum {

Status ValidateFolders(const std::vector<std::string>&, int64_t, int64_t, bool, bool, bool,
                       const std::string&) {
  return fail("not implemented yet");
}

}  // namespace relvet::checksum
