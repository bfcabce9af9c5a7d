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
#include "report/diagnostics.hpp"
#include "report/display.hpp"
#include "support/paths.hpp"
#include "text/terminal.hpp"

namespace relvet::folders {
namespace {

using text::TerminalSafe;

// A command-line argument once looked up: a folder to search, or one item to check.
struct CheckedArgument {
  std::string Path;  // absolute and cleaned
  bool IsFolder = true;
};

// What an argument names, or the complete "Error: ..." line explaining why it cannot be
// checked. A file passes only when isItem accepts its name (no isItem: folders only).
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

// The warning line for a folder a recursive search could not look into.
std::string UnreadFolderWarning(const std::string& path, const std::string& reason) {
  return fmt::format("Warning: {} - folder not searched: {}\n", TerminalSafe(path),
                     TerminalSafe(reason));
}

// What the arguments came to, in order: lines to print and items to check.
enum class StepKind { Item, Error, Unchecked };

struct Step {
  StepKind Kind = StepKind::Item;
  std::string Text;  // the item's path, or the line to print
};

std::vector<Step> PlanArguments(const std::vector<std::string>& folders, bool recursive,
                                const FolderItems& items) {
  std::vector<Step> steps;
  auto error = [&](std::string text) { steps.push_back({StepKind::Error, std::move(text)}); };
  // Even when quiet: it is the only word on why the run fails.
  auto unchecked = [&](std::string text) {
    steps.push_back({StepKind::Unchecked, std::move(text)});
  };
  for (const auto& folder : folders) {
    auto arg = CheckArgument(folder, items.IsItem);
    if (!arg) {
      error(arg.error().Text());
      continue;
    }
    const std::string& abs = arg->Path;
    std::vector<std::string> found;
    if (!arg->IsFolder) {
      // Checked as if found in its folder (the same absolute path), and alone, -r or not.
      found.push_back(abs);
    } else if (recursive) {
      TreeSearch search = items.FindInTree(abs);
      for (const auto& unread : search.Unread) {
        unchecked(UnreadFolderWarning(unread.Path, unread.Reason));
      }
      found = std::move(search.Found);
      if (found.empty()) {
        unchecked(fmt::format("{}{}\n", items.NothingFound, TerminalSafe(folder)));
      }
    } else if (auto inFolder = items.FindInFolder(abs); !inFolder) {
      error(fmt::format("Error: {}\n", TerminalSafe(inFolder.error().Text())));
    } else {
      found = std::move(*inFolder);
    }
    for (auto& path : found) steps.push_back({StepKind::Item, std::move(path)});
  }
  if (items.NoticesFirst) {
    std::stable_partition(steps.begin(), steps.end(),
                          [](const Step& s) { return s.Kind != StepKind::Item; });
  }
  return steps;
}

// A check under way on an item thread. The check itself is touched by the calling thread
// only once the relay says it has ended.
struct InFlight {
  std::shared_ptr<ItemCheck> Check;
  std::shared_ptr<engine::Relay> Progress;
};

InFlight Launch(const FolderItems& items, const std::string& path, bool beside) {
  InFlight f{items.Make(path), std::make_shared<engine::Relay>(beside)};
  engine::WorkerPool::Items().Submit([check = f.Check, relay = f.Progress] {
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
Result<report::Verdict> Finish(InFlight& f) {
  std::unique_ptr<engine::ProgressObserver> view = f.Progress->TakeView();
  f.Progress->Attach(view.get());
  const std::optional<std::string> failure = f.Progress->WaitEnded();
  f.Progress->Attach(nullptr);
  view.reset();
  if (failure) return Fail(*failure);
  return f.Check->Show();
}

}  // namespace

namespace {

// Prints a step that is a line rather than an item; false for an item.
bool PrintLine(const Step& step) {
  switch (step.Kind) {
    case StepKind::Item:
      return false;
    case StepKind::Error:
      report::Diagnostics::Run().Error(step.Text);
      return true;
    case StepKind::Unchecked:
      report::Diagnostics::Run().Unchecked(step.Text);
      return true;
  }
  return false;
}

// Each item checked and printed in its turn, on this thread.
Status CheckEachInTurn(const std::vector<Step>& steps, size_t itemCount, const FolderItems& items,
                       report::Tally& tally) {
  size_t n = 0;
  for (const Step& step : steps) {
    if (PrintLine(step)) continue;
    if (n == 0 && items.Starting) items.Starting(itemCount);
    if (items.CheckInTurn(step.Text, n++, tally) == report::Verdict::Failed) {
      report::Diagnostics::Run().ItemFailed();
    }
    if (report::OutputLost()) return std::unexpected(report::OutputLostError());
  }
  return {};
}

// The tally line, and the run's status from its diagnostics.
Status Conclude(const FolderItems& items, const report::Tally& tally) {
  report::Diagnostics& diag = report::Diagnostics::Run();
  if (items.TallyNoun != nullptr && !tally.Empty()) diag.Notice(tally.Line(items.TallyNoun));
  if (diag.Failed()) return Fail(items.Failure);
  return {};
}

}  // namespace

Status CheckFolders(const std::vector<std::string>& folders, bool recursive,
                    const FolderItems& items) {
  report::Diagnostics& diag = report::Diagnostics::Run();
  const std::vector<Step> steps = PlanArguments(folders, recursive, items);
  const size_t itemCount = std::count_if(steps.begin(), steps.end(),
                                         [](const Step& s) { return s.Kind == StepKind::Item; });
  report::Tally tally;
  if (items.CheckInTurn) {
    if (Status st = CheckEachInTurn(steps, itemCount, items, tally); !st) return st;
    return Conclude(items, tally);
  }
  const size_t inFlight = engine::ItemsInFlight(items.Workers);
  // The workers' pool gets a thread per item in flight, so that items with one entry each
  // (an archive of one large file) are tested side by side.
  engine::WorkerPool::Items().EnsureThreads(inFlight);
  engine::WorkerPool::Shared().EnsureThreads(inFlight);
  const bool beside = inFlight > 1 && itemCount > 1;
  std::deque<InFlight> running;
  size_t next = 0;  // the next step to launch
  auto fill = [&] {
    for (; next < steps.size() && running.size() < inFlight; ++next) {
      if (steps[next].Kind == StepKind::Item)
        running.push_back(Launch(items, steps[next].Text, beside));
    }
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    if (PrintLine(steps[i])) continue;
    fill();
    InFlight current = std::move(running.front());
    running.pop_front();
    fill();
    auto r = Finish(current);
    if (!r) {
      diag.Error(fmt::format("Error: {}\n", TerminalSafe(r.error().Text())));
    } else if (*r == report::Verdict::Failed) {
      diag.ItemFailed();
    }
    tally.Add(r ? *r : report::Verdict::Failed);
    if (report::OutputLost()) {
      // Checks already under way finish unseen; none is started after them.
      for (InFlight& f : running) f.Progress->WaitEnded();
      return std::unexpected(report::OutputLostError());
    }
  }
  return Conclude(items, tally);
}

}  // namespace relvet::folders
