#pragma once
// The folder driver every checking command shares: each folder argument in turn, the items
// found in it (or in its whole tree), never stopping at the first problem.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/relay.hpp"
#include "folders/discover.hpp"
#include "report/display.hpp"
#include "support/error.hpp"

namespace relvet::checksum {

// The check of one item (an SFV file, an archive), started ahead of its turn so that several
// are in flight at once, and shown in turn.
class ItemCheck {
 public:
  virtual ~ItemCheck() = default;
  // Does the work on an item thread: offers the item's live view to relay, if it has one,
  // and runs its engine with relay as the observer and relay.ForEngine() as the schedule.
  // All it hands the calling thread goes through relay, or waits for Show.
  virtual void Run(Relay& relay) = 0;
  // On the calling thread, once Run has ended: prints the outcome.
  virtual Result<Verdict> Show() = 0;
};

// How one command finds its items in a folder and checks one item.
struct FolderItems {
  const char* Kind;  // "SFV" or "ZIP", for "No %s files found in %s"
  // Whether a file argument, by its name, is one of the items: it is then checked alone.
  std::function<bool(const std::string& name)> IsItem;
  std::function<Result<std::vector<std::string>>(const std::string& dir)> FindInFolder;
  std::function<TreeSearch(const std::string& root)> FindInTree;
  // The check of one item.
  std::function<std::unique_ptr<ItemCheck>(const std::string& path)> Make;
  // Workers the user asked for (0: automatic); it also bounds the items in flight.
  int64_t Workers = 0;
  // The items in the tally line ("SFV files", "archives"); no tally when null.
  const char* TallyNoun = nullptr;
};

// Every argument in turn: every item in a folder, or the item a file argument names. The
// items of the whole run are checked a few at a time ahead of the one shown, and printed in
// order. Returns "one or more folders had errors" when anything failed.
Status CheckFolders(const std::vector<std::string>& folders, bool recursive,
                    const FolderItems& items);

// A command-line argument once looked up: a folder to search, or one item to check.
struct CheckedArgument {
  std::string Path;  // absolute and cleaned
  bool IsFolder = true;
};

// What an argument names, or the complete "Error: ..." line explaining why it cannot be
// checked. A file passes only when isItem accepts its name (no isItem: folders only).
Result<CheckedArgument> CheckArgument(const std::string& arg,
                                      const std::function<bool(const std::string&)>& isItem);

// Absolute path of a folder argument, or the complete "Error: ..." line explaining why it
// cannot be checked (shared by the folder-checking commands).
Result<std::string> CheckFolderArgument(const std::string& folder);

// The warning line for a folder a recursive search could not look into.
std::string UnreadFolderWarning(const std::string& path, const std::string& reason);

}  // namespace relvet::checksum
