/*
 * Reports what a state file holds. ShowState opens the store, Summarize pairs each recorded
 * release with where its folder stands on disk, ForgetGone drops the gone ones on request, and the
 * result is rendered as text or as documents. The renderers read only the StateSummary, never the
 * store or the disk, so forgetting has to come before rendering for the output to show it. Errors
 * travel up as values, and ShowState stops at the first one.
 */
#include "state/summary.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>

#include "fs/write.hpp"
#include "report/color.hpp"
#include "report/display.hpp"
#include "report/document.hpp"
#include "report/time_text.hpp"
#include "support/paths.hpp"
#include "text/terminal.hpp"

namespace relvet::state {
namespace {

using report::color::kErrorColor;
using text::TerminalSafe;

constexpr std::chrono::milliseconds kDefaultWait{10000};
constexpr const char* kWaitVariable = "RELVET_STATE_WAIT";

// These strings are the "folder" values of ReleaseDocument, so changing one changes the JSON Lines
// output. The return after the switch covers only a value outside the enum.
const char* FolderName(Folder f) {
  switch (f) {
    case Folder::Present:
      return "present";
    case Folder::Gone:
      return "gone";
    case Folder::Unreachable:
      return "unreachable";
  }
  return "present";
}

// Null keeps "nothing was checked" apart from a count of 0 of 0.
nlohmann::ordered_json CountsDocument(const std::optional<Counts>& c) {
  if (!c) return nullptr;
  // The JSON library turns a list of pairs that each start with a string into an object: 3 of 4
  // gives {"passed":3,"total":4}.
  return {{"passed", c->Passed}, {"total", c->Total}};
}

// The release read in full longest ago, if any was.
const ReleaseStanding* OldestFullRead(const StateSummary& s) {
  const ReleaseStanding* oldest = nullptr;
  for (const auto& r : s.Releases) {
    // Zero stands for never, and would otherwise win as the smallest time.
    if (r.Record.FullReadAt == 0) continue;
    // The strict comparison keeps the first release in path order when two times are equal.
    if (oldest == nullptr || r.Record.FullReadAt < oldest->Record.FullReadAt) oldest = &r;
  }
  return oldest;
}

// Returns copies of the paths, so the list stays valid when ForgetGone erases the releases it came
// from.
template <class Pred>
std::vector<std::string> PathsWhere(const StateSummary& s, Pred pred) {
  std::vector<std::string> out;
  for (const auto& r : s.Releases) {
    if (pred(r)) out.push_back(r.Record.Path);
  }
  return out;
}

int64_t PassedCount(const StateSummary& s) {
  int64_t n = 0;
  for (const auto& r : s.Releases) n += r.Record.Passed ? 1 : 0;
  return n;
}

}  // namespace

Result<std::chrono::milliseconds> WaitFromEnvironment() {
  const char* value = std::getenv(kWaitVariable);
  // A variable set to nothing counts as unset.
  if (value == nullptr || *value == '\0') return kDefaultWait;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // read as a failure here.
  errno = 0;
  // The check below rejects text without a number (end stays at value), trailing text as in "10s",
  // and the "inf" and "nan" that strtod accepts.
  const double seconds = std::strtod(value, &end);
  // Up to a day: anything longer is a typo, and would not fit the wait's milliseconds.
  if (end == value || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds < 0 ||
      seconds > 86400) {
    return Fail(fmt::format("invalid {} \"{}\": want a number of seconds", kWaitVariable, value));
  }
  // Rounds to the nearest millisecond: "1.5" waits 1500 ms, and "0.0004" does not wait at all.
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// lstat does not follow a link, so a symbolic link whose target is missing still counts as
// present. With /mnt/a/rel missing, the answer is Gone while /mnt/a exists and Unreachable when it
// does not.
Folder FolderOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) return Folder::Present;
  // Other errors, such as a denied permission, do not prove that the folder is missing.
  if (errno != ENOENT && errno != ENOTDIR) return Folder::Unreachable;
  // A missing parent is a disk not mounted, not a release deleted: never a reason to forget.
  if (stat(paths::Dir(path).c_str(), &st) == 0) return Folder::Gone;
  return Folder::Unreachable;
}

Result<StateSummary> Summarize(Store& store) {
  auto records = store.AllReleases();
  if (!records) return std::unexpected(records.error());
  StateSummary s;
  s.StateFile = store.Path();
  // A file without a creating host falls back to the name of this one.
  s.Host = store.CreatingHost().empty() ? store.Host() : store.CreatingHost();
  // The standing settled for each path so far, looked up by the releases nested in it.
  std::map<std::string, Folder> where;
  for (auto& record : *records) {
    Folder f = FolderOf(record.Path);
    // Path order puts a release before the ones nested in it.
    if (f != Folder::Present && !record.Parent.empty()) {
      // With /tv/S01 deleted, FolderOf calls /tv/S01/E01 unreachable because its parent is missing
      // too; the parent's entry turns that into gone. The map keeps the corrected standing, so it
      // passes down through deeper nesting as well.
      if (auto parent = where.find(record.Parent);
          parent != where.end() && parent->second == Folder::Gone) {
        f = Folder::Gone;
      }
    }
    where[record.Path] = f;
    // The record is moved from here, so its path has to be in the map before this line.
    s.Releases.push_back({std::move(record), f});
  }
  return s;
}

// The store is changed first: if Forget fails, the summary still lists every release. Relies on
// the standings Summarize found and does not look at the disk again.
Status ForgetGone(Store& store, StateSummary& summary) {
  std::vector<std::string> gone =
      PathsWhere(summary, [](const ReleaseStanding& r) { return r.Where == Folder::Gone; });
  if (!gone.empty()) {
    auto removed = store.Forget(gone);
    if (!removed) return std::unexpected(removed.error());
  }
  std::erase_if(summary.Releases, [](const ReleaseStanding& r) { return r.Where == Folder::Gone; });
  // Set even when nothing was gone, so the report can say that 0 releases were forgotten; it stays
  // absent only when forgetting was not asked for or failed.
  summary.Forgotten = std::move(gone);
  return {};
}

// Counts and lists cover the releases still in the summary, so forgotten ones appear only in the
// first line's number. One release can show up under several headings, such as failed and
// unreachable.
std::string SummaryText(const StateSummary& s) {
  std::string out;
  if (s.Forgotten) {
    const size_t n = s.Forgotten->size();
    out += fmt::format("Forgot {} {} whose folders are gone\n",
                       report::Grouped(static_cast<int64_t>(n)), n == 1 ? "release" : "releases");
  }
  const int64_t total = static_cast<int64_t>(s.Releases.size());
  const int64_t passed = PassedCount(s);
  out += fmt::format("State file {}  host {}  schema {}\n", TerminalSafe(s.StateFile),
                     TerminalSafe(s.Host), s.SchemaVersion);
  out += fmt::format("Releases: {} ({} passed, {} failed)\n", report::Grouped(total),
                     report::Grouped(passed), report::Grouped(total - passed));
  if (const ReleaseStanding* oldest = OldestFullRead(s)) {
    out += fmt::format("Oldest full read: {}  {}\n", report::LocalDate(oldest->Record.FullReadAt),
                       TerminalSafe(oldest->Record.Path));
  }
  // Gathered apart so that the heading is written only when a release failed.
  std::string failed;
  for (const auto& r : s.Releases) {
    if (r.Record.Passed) continue;
    failed += fmt::format(
        "  {} {}  {}  checked {}\n", kErrorColor("✗"), TerminalSafe(r.Record.Path),
        r.Record.Category.empty() ? std::string("unknown") : TerminalSafe(r.Record.Category),
        report::LocalDate(r.Record.CheckedAt));
  }
  if (!failed.empty()) out += "Failed:\n" + failed;
  auto section = [&](const char* title, const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    out += title;
    out += ":\n";
    for (const auto& p : paths) out += "  " + TerminalSafe(p) + "\n";
  };
  section("Never read in full",
          PathsWhere(s, [](const ReleaseStanding& r) { return r.Record.FullReadAt == 0; }));
  section("Folder gone",
          PathsWhere(s, [](const ReleaseStanding& r) { return r.Where == Folder::Gone; }));
  section("Unreachable",
          PathsWhere(s, [](const ReleaseStanding& r) { return r.Where == Folder::Unreachable; }));
  return out;
}

// Every key but "forgotten" is present in each document, with null or an empty list where there is
// nothing to tell, so a reader need not test for them.
nlohmann::ordered_json SummaryDocument(const StateSummary& s) {
  nlohmann::ordered_json doc;
  const int64_t total = static_cast<int64_t>(s.Releases.size());
  const int64_t passed = PassedCount(s);
  doc["state_file"] = s.StateFile;
  doc["host"] = s.Host;
  doc["schema_version"] = s.SchemaVersion;
  doc["releases"] = total;
  doc["passed"] = passed;
  doc["failed"] = total - passed;
  if (const ReleaseStanding* oldest = OldestFullRead(s)) {
    doc["oldest_full_read"] = {{"path", oldest->Record.Path},
                               {"read_at", report::UTCTime(oldest->Record.FullReadAt)}};
  } else {
    doc["oldest_full_read"] = nullptr;
  }
  doc["failed_releases"] = PathsWhere(s, [](const ReleaseStanding& r) { return !r.Record.Passed; });
  doc["never_read_in_full"] =
      PathsWhere(s, [](const ReleaseStanding& r) { return r.Record.FullReadAt == 0; });
  doc["folder_gone"] =
      PathsWhere(s, [](const ReleaseStanding& r) { return r.Where == Folder::Gone; });
  doc["unreachable"] =
      PathsWhere(s, [](const ReleaseStanding& r) { return r.Where == Folder::Unreachable; });
  if (s.Forgotten) doc["forgotten"] = *s.Forgotten;
  return doc;
}

nlohmann::ordered_json ReleaseDocument(const ReleaseStanding& r) {
  const ReleaseRecord& rec = r.Record;
  nlohmann::ordered_json doc;
  doc["host"] = rec.Host;
  doc["path"] = rec.Path;
  // An empty category stays empty here, while the text report prints "unknown".
  doc["category"] = rec.Category;
  doc["verdict"] = rec.Passed ? "passed" : "failed";
  doc["sfv"] = CountsDocument(rec.SFV);
  doc["zip"] = CountsDocument(rec.ZIP);
  doc["checked_at"] = report::UTCTime(rec.CheckedAt);
  // Null rather than the 1970 date that a 0 would give. Both branches are wrapped because the
  // conditional needs one common type.
  doc["full_read_at"] = rec.FullReadAt == 0
                            ? nlohmann::ordered_json(nullptr)
                            : nlohmann::ordered_json(report::UTCTime(rec.FullReadAt));
  doc["parent"] =
      rec.Parent.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(rec.Parent);
  doc["folder"] = FolderName(r.Where);
  return doc;
}

Status ShowState(const std::string& path, const ShowOptions& options) {
  // Read before the store is opened, so a bad value fails without touching the file.
  const auto wait = WaitFromEnvironment();
  if (!wait) return std::unexpected(wait.error());
  OpenOptions open;
  open.Wait = *wait;
  open.Create = false;
  auto store = Store::Open(path, open);
  if (!store) return std::unexpected(store.error());
  auto summary = Summarize(*store);
  if (!summary) return std::unexpected(summary.error());
  if (options.ForgetMissing) {
    if (auto st = ForgetGone(*store, *summary); !st) return st;
  }
  switch (options.Format) {
    case OutputFormat::Text:
      return fs::WriteOut(SummaryText(*summary));
    case OutputFormat::JsonLines:
      // Writes no summary document: an empty store prints nothing, and forgotten releases are not
      // mentioned. A failed write ends the loop with the earlier documents already written.
      for (const auto& r : summary->Releases) {
        if (auto st = report::WriteDocument(ReleaseDocument(r), options.Format); !st) return st;
      }
      return {};
    case OutputFormat::Json:
    case OutputFormat::Yaml:
      break;
  }
  return report::WriteDocument(SummaryDocument(*summary), options.Format);
}

}  // namespace relvet::state
