#include "folders/driver.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/jobs.hpp"
#include "engine/pool.hpp"
#include "engine/relay.hpp"
#include "report/display.hpp"
#include "support/paths.hpp"
#include "text/terminal.hpp"

namespace relvet::checksum {
namespace {

using text::TerminalSafe;

void PrintError(const std::string& text) { WriteNotice(text); }

}  // namespace

Result<CheckedArgument> CheckArgument(const std::string& arg,
                                      const std::function<bool(const std::string&)>& isItem) {
  auto abs = paths::Abs(arg);
  if (!abs) {
    return Fail(fmt::format("Error: failed to resolve path {}: {}\n", TerminalSafe(arg),
                            TerminalSafe(abs.error().Text())));
  }
  struct stat st;
  if (stat(abs->c_str(), &st) != 0) {
    const int err = errno;
    // Only a name that is not there is missing; a folder the user may not look into says so.
    const bool missing = err == ENOENT || err == ENOTDIR;
    return Fail(fmt::format("Error: {} {}: {}\n", TerminalSafe(arg),
                            missing ? "does not exist" : "cannot be examined",
                            TerminalSafe(SysError("stat", *abs, err).Text())));
  }
  if (S_ISDIR(st.st_mode)) return CheckedArgument{std::move(*abs), true};
  // Judged by the name the user gave, as a folder search judges a link by its own name;
  // the check itself refuses what is not a regular file.
  if (isItem && isItem(paths::Base(*abs))) return CheckedArgument{std::move(*abs), false};
  return Fail(fmt::format("Error: {} is not a directory\n", TerminalSafe(arg)));
}

Result<std::string> CheckFolderArgument(const std::string& folder) {
  auto checked = CheckArgument(folder, nullptr);
  if (!checked) return std::unexpected(checked.error());
  return std::move(checked->Path);
}

std::string UnreadFolderWarning(const std::string& path, const std::string& reason) {
  return fmt::format("Warning: {} - folder not searched: {}\n", TerminalSafe(path),
                     TerminalSafe(reason));
}

namespace {

// What the arguments came to, in order: lines to print and items to check.
struct Step {
  std::string Notice;  // printed when Item is empty
  std::string Item;
};

struct Plan {
  std::vector<Step> Steps;
  bool Failed = false;
};

Plan PlanArguments(const std::vector<std::string>& folders, bool recursive,
                   const FolderItems& items) {
  Plan plan;
  auto notice = [&](std::string text) {
    plan.Steps.push_back({std::move(text), {}});
    plan.Failed = true;
  };
  for (const auto& folder : folders) {
    auto arg = CheckArgument(folder, items.IsItem);
    if (!arg) {
      notice(arg.error().Text());
      continue;
    }
    const std::string& abs = arg->Path;
    std::vector<std::string> found;
    if (!arg->IsFolder) {
      // Checked as if found in its folder (the same absolute path), and alone, -r or not.
      found.push_back(abs);
    } else if (recursive) {
      TreeSearch search = items.FindInTree(abs);
      // Even when quiet: it is the only word on why the run fails.
      for (const auto& unread : search.Unread) {
        notice(UnreadFolderWarning(unread.Path, unread.Reason));
      }
      found = std::move(search.Found);
      // Even when quiet: it is the only word on why the run fails.
      if (found.empty()) {
        notice(fmt::format("No {} files found in {}\n", items.Kind, TerminalSafe(folder)));
      }
    } else if (auto inFolder = items.FindInFolder(abs); !inFolder) {
      notice(fmt::format("Error: {}\n", TerminalSafe(inFolder.error().Text())));
    } else {
      found = std::move(*inFolder);
    }
    for (auto& path : found) plan.Steps.push_back({{}, std::move(path)});
  }
  return plan;
}

// A check under way on an item thread. The check itself is touched by the calling thread
// only once the relay says it has ended.
struct InFlight {
  std::shared_ptr<ItemCheck> Check;
  std::shared_ptr<Relay> Progress;
};

InFlight Launch(const FolderItems& items, const std::string& path, bool beside) {
  InFlight f{items.Make(path), std::make_shared<Relay>(beside)};
  WorkerPool::Items().Submit([check = f.Check, relay = f.Progress] {
    std::optional<std::string> failure;
    try {
      check->Run(*relay);
    } catch (...) {
      failure = ExceptionText(std::current_exception());
    }
    relay->MarkEnded(std::move(failure));
  });
  return f;
}

// On the calling thread, which owns the item's view from here on and draws it.
Result<Verdict> Finish(InFlight& f) {
  std::unique_ptr<ProgressObserver> view = f.Progress->TakeView();
  f.Progress->Attach(view.get());
  const std::optional<std::string> failure = f.Progress->WaitEnded();
  f.Progress->Attach(nullptr);
  view.reset();
  if (failure) return Fail(*failure);
  return f.Check->Show();
}

}  // namespace

Status CheckFolders(const std::vector<std::string>& folders, bool recursive,
                    const FolderItems& items) {
  Plan plan = PlanArguments(folders, recursive, items);
  bool failed = plan.Failed;
  const size_t inFlight = ItemsInFlight(items.Workers);
  // The workers' pool gets a thread per item in flight, so that items with one entry each
  // (an archive of one large file) are tested side by side.
  WorkerPool::Items().EnsureThreads(inFlight);
  WorkerPool::Shared().EnsureThreads(inFlight);
  const std::vector<Step>& steps = plan.Steps;
  const bool beside = inFlight > 1 && std::count_if(steps.begin(), steps.end(), [](const Step& s) {
                                        return !s.Item.empty();
                                      }) > 1;
  std::deque<InFlight> running;
  Tally tally;
  size_t next = 0;  // the next step to launch
  auto fill = [&] {
    for (; next < steps.size() && running.size() < inFlight; ++next) {
      if (!steps[next].Item.empty()) running.push_back(Launch(items, steps[next].Item, beside));
    }
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].Item.empty()) {
      PrintError(steps[i].Notice);
      continue;
    }
    fill();
    InFlight current = std::move(running.front());
    running.pop_front();
    fill();
    auto r = Finish(current);
    if (!r) {
      PrintError(fmt::format("Error: {}\n", TerminalSafe(r.error().Text())));
      failed = true;
    } else if (*r == Verdict::Failed) {
      failed = true;
    }
    tally.Add(r ? *r : Verdict::Failed);
    if (OutputLost()) {
      // Checks already under way finish unseen; none is started after them.
      for (InFlight& f : running) f.Progress->WaitEnded();
      return std::unexpected(OutputLostError());
    }
  }
  if (items.TallyNoun != nullptr && !tally.Empty()) PrintError(tally.Line(items.TallyNoun));
  if (failed) return Fail("one or more folders had errors");
  return {};
}

}  // namespace relvet::checksum
