#include "zipread/entry.hpp"

namespace relvet::zipread {

namespace {
// Creator systems whose external attributes we understand.
constexpr unsigned kCreatorFat = 0, kCreatorUnix = 3, kCreatorNtfs = 11, kCreatorVfat = 14,
                   kCreatorMacOsx = 19;
constexpr uint32_t kMsdosDirAttr = 0x10;
constexpr uint32_t kUnixTypeMask = 0170000, kUnixDirType = 0040000;
}  // namespace

bool Entry::IsDir() const {
  if (!Name.empty() && Name.back() == '/') return true;
  switch (CreatorVersion >> 8) {
    case kCreatorFat:
    case kCreatorNtfs:
    case kCreatorVfat:
      return (ExternalAttrs & kMsdosDirAttr) != 0;
    case kCreatorUnix:
    case kCreatorMacOsx:
      return ((ExternalAttrs >> 16) & kUnixTypeMask) == kUnixDirType;
    default:
      return false;
  }
}

}  // namespace relvet::zipread
