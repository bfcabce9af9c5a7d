#include "folders/walk.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "support/error.hpp"
#include "support/paths.hpp"

namespace relvet::folders {
namespace {

struct Pending {
  std::string Path;
  std::string Name;  // the last element of Path
  bool IsDir = false;
  bool Leave = false;  // the folder's tree is done: time for walk.Left
  int Depth = 0;
  uint32_t Marks = 0;
};

}  // namespace

void Walk(const std::string& root, const TreeWalk& walk) {
  bool rootIsDir = true;
  if (!walk.RootIsFolder) {
    struct stat st;
    if (stat(root.c_str(), &st) != 0) {
      if (walk.Unread) walk.Unread(root, ErrnoText(errno), 0);
      return;
    }
    rootIsDir = S_ISDIR(st.st_mode);
  }
  std::function<bool(const fs::DirEntry&)> keep;
  if (walk.KeepFile) keep = [&](const fs::DirEntry& e) { return e.IsDir || walk.KeepFile(e.Name); };
  // An explicit stack: a very deep tree must not exhaust the call stack.
  std::optional<Result<std::vector<fs::DirEntry>>> rootListing;
  if (walk.ListRootFirst && rootIsDir && walk.MaxDepth != 0) {
    rootListing = fs::ListDir(walk.Cache, root, keep);
  }
  std::vector<Pending> pending;
  pending.push_back({root, paths::Base(root), rootIsDir});
  while (!pending.empty()) {
    Pending p = std::move(pending.back());
    pending.pop_back();
    if (p.Leave) {
      walk.Left(p.Path);
      continue;
    }
    if (!p.IsDir) {
      if (walk.File && (!walk.KeepFile || p.Depth > 0 || walk.KeepFile(p.Name))) {
        walk.File(p.Path, p.Name, p.Marks);
      }
      continue;
    }
    if (walk.Folder && walk.Folder(p.Path, p.Depth, p.Marks) == Descend::No) continue;
    if (walk.MaxDepth >= 0 && p.Depth >= walk.MaxDepth) continue;
    auto entries = p.Depth == 0 && rootListing ? std::move(*rootListing)
                                               : fs::ListDir(walk.Cache, p.Path, keep);
    if (!entries) {
      // Skipped with everything below it, but never silently unless the caller says so.
      const Error& e = entries.error();
      if (walk.Unread)
        walk.Unread(p.Path, e.SysErrno != 0 ? ErrnoText(e.SysErrno) : e.Text(), p.Marks);
      continue;
    }
    if (walk.Listed) walk.Listed(p.Path, *entries, p.Marks);
    if (walk.Left) pending.push_back({p.Path, {}, true, true, p.Depth, p.Marks});
    // Pushed in reverse so that the first name is visited next.
    for (auto it = entries->rbegin(); it != entries->rend(); ++it) {
      std::string path = paths::Join(p.Path, it->Name);
      pending.push_back(
          {std::move(path), std::move(it->Name), it->IsDir, false, p.Depth + 1, p.Marks});
    }
  }
}

}  // namespace relvet::folders
