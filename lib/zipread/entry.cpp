#include "zipread/entry.hpp"

namespace relvet::zipread {

// Attributes alone never make a folder: an entry they mark that holds data would go untested,
// and its data could be anything.
bool Entry::IsDir() const {
  return !Name.empty() && Name.back() == '/' && CompressedSize == 0 && UncompressedSize == 0;
}

}  // namespace relvet::zipread
