/*
 * Walks a release folder and builds its file and folder lists together with one running hash. The
 * walk's callbacks feed both, and the hash depends on the order of the calls, so equal trees must
 * be walked in the same order to compare equal. Metadata comes from lstat, and a failed lookup
 * clears Complete.
 */
#include "release/listing.hpp"

#include <sys/stat.h>

#include <string_view>

#include "folders/walk.hpp"

namespace relvet::release {
namespace {

// FNV-1a, 64 bits: the fingerprint only has to change when the listing does.
class Fingerprint {
 public:
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= kPrime;
    }
  }
  // Takes the lowest byte first by shifting, so the result does not depend on the machine's byte
  // order.
  void Add(uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash_ ^= (value >> (8 * i)) & 0xff;
      hash_ *= kPrime;
    }
  }
  uint64_t Value() const { return hash_; }

 private:
  static constexpr uint64_t kPrime = 0x100000001b3ULL;
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

Listing ReadListing(const std::string& folder, fs::ListingCache* cache) {
  Listing listing;
  Fingerprint print;
  const size_t cut = folder.size() + 1;  // the release folder and its '/'
  auto inside = [&](const std::string& path) {
    return path.size() > cut ? path.substr(cut) : std::string();
  };
  folders::TreeWalk walk;
  walk.Folder = [&](const std::string& path, int depth, uint32_t&) {
    if (depth > 0) {
      listing.Folders.push_back(inside(path));
      print.Add(std::string_view("d", 1));
      print.Add(listing.Folders.back());
      // The explicit length matters: built from the bare literal, the view would be empty and
      // names could run together.
      print.Add(std::string_view("\0", 1));
    }
    return folders::Descend::Yes;
  };
  walk.File = [&](const std::string& path, const std::string&, uint32_t) {
    struct stat st;
    // A link is described itself, not its target. A file that fails here enters neither the list
    // nor the hash.
    if (lstat(path.c_str(), &st) != 0) {
      listing.Complete = false;
      return;
    }
    ListedFile file{inside(path),
                    st.st_size,
                    static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                    st.st_ino,
                    st.st_dev,
                    S_ISREG(st.st_mode)};
    print.Add(std::string_view("f", 1));
    print.Add(file.Path);
    print.Add(std::string_view("\0", 1));
    // Always eight bytes each, so the numbers need no separator.
    print.Add(static_cast<uint64_t>(file.Size));
    print.Add(static_cast<uint64_t>(file.ModifiedNs));
    print.Add(file.Inode);
    listing.Files.push_back(std::move(file));
  };
  walk.Unread = [&](const std::string&, const std::string&, uint32_t) { listing.Complete = false; };
  walk.Cache = cache;
  folders::Walk(folder, walk);
  listing.Fingerprint = print.Value();
  return listing;
}

}  // namespace relvet::release
