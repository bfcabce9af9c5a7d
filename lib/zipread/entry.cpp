#include "zipread/entry.hpp"

namespace relvet::zipread {

namespace {
// Creator systems whose external attributes we understand.
constexpr unsigned CreatorFAT = 0, CreatorUnix = 3, CreatorNTFS = 11, CreatorVFAT = 14,
                   CreatorMacOSX = 19;
constexpr uint32_t MSDOSDirAttr = 0x10;
constexpr uint32_t UnixTypeMask = 0170000, UnixDirType = 0040000;
}  // namespace

bool Entry::IsDir() const {
  if (!name.empty() && name.back() == '/') return true;
  switch (creator_version >> 8) {
    case CreatorFAT:
    case CreatorNTFS:
    case CreatorVFAT:
      return (external_attrs & MSDOSDirAttr) != 0;
    case CreatorUnix:
    case CreatorMacOSX:
      return ((external_attrs >> 16) & UnixTypeMask) == UnixDirType;
    default:
      return false;
  }
}

}  // namespace relvet::zipread
