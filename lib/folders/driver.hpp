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

namespace relvet::folders {

// The check of one item (an SFV file, an archive), started ahead of its turn so that several
// are in flight at once, and shown in turn.
class ItemCheck {
 public:
  virtual ~ItemCheck() = default;
  // Does the work on an item thread: offers the item's live view to relay, if it has one,
  // and runs its engine with relay as the observer and relay.ForEngine() as the schedule.
  // All it hands the calling thread goes through relay, or waits for Show.
  virtual void Run(engine::Relay& relay) = 0;
  // On the calling thread, once Run has ended: prints the outcome.
  virtual Result<report::Verdict> Show() = 0;
};

// How one command finds its items in a folder and checks one item.
struct FolderItems {
  // What a tree with no item in it is told with: "No SFV files found in " and the argument.
  const char* NothingFound = nullptr;
  // Whether a file argument, by its name, is one of the items: it is then checked alone.
  // Null: folder arguments only.
  std::function<bool(const std::string& name)> IsItem;
  std::function<Result<std::vector<std::string>>(const std::string& dir)> FindInFolder;
  std::function<TreeSearch(const std::string& root)> FindInTree;
  // The check of one item, run ahead of its turn (set this or CheckInTurn).
  std::function<std::unique_ptr<ItemCheck>(const std::string& path)> Make;
  // Workers the user asked for (0: automatic); it also bounds the items in flight.
  int64_t Workers = 0;
  // The items in the tally line ("SFV files", "archives"); no tally when null.
  const char* TallyNoun = nullptr;
  // The check of one item, run and printed in its turn on the calling thread; n is its place
  // among the items found, from 0. It adds what it checked to tally.
  std::function<report::Verdict(const std::string& path, size_t n, report::Tally& tally)>
      CheckInTurn = nullptr;
  // Before the first item checked in turn (after the lines printed before it): how many
  // items there are.
  std::function<void(size_t items)> Starting = nullptr;
  // The searches' errors and warnings all come before the first item.
  bool NoticesFirst = false;
  // The run's error when anything failed.
  const char* Failure = "one or more folders had errors";
};

// Every argument in turn: every item in a folder, or the item a file argument names. Checks
// made ahead (Make) run a few at a time ahead of the one shown; every item is printed in
// order. Returns items.Failure when the run's diagnostics say it failed.
Status CheckFolders(const std::vector<std::string>& folders, bool recursive,
                    const FolderItems& items);

}  // namespace relvet::folders
