#include "release/report.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_set>

#include "report/document.hpp"
#include "report/show.hpp"
#include "report/time_text.hpp"
#include "sfv/display.hpp"
#include "sfv/output.hpp"
#include "support/paths.hpp"
#include "text/terminal.hpp"
#include "validate/display.hpp"
#include "validate/output.hpp"
#include "zipcheck/report.hpp"

namespace relvet::release {
namespace {

using report::color::kErrorColor;
using report::color::kSuccessColor;
using text::TerminalSafe;

// A check that failed without a failing item in its own count (an SFV file that cannot be
// read, an archive that cannot be listed) counts as one failed item: the line must not read
// all-passed over a failure.
void AddFailure(CheckCount& c, bool failed) {
  if (failed && c.Passed == c.Total) ++c.Total;
}

CheckCount RuleCount(const ReleaseResult& r) {
  CheckCount c;
  if (!r.Rules) return c;
  for (const auto& rule : r.Rules->RuleResults) {
    c.Passed += rule.Valid ? 1 : 0;
    ++c.Total;
  }
  // An error outside the rules (no rules for the category, unexpected entries).
  AddFailure(c, !r.Rules->Valid);
  return c;
}

// Present and expected volumes of all sets, when one is incomplete.
CheckCount VolumeCount(const ReleaseResult& r) {
  CheckCount c;
  for (const auto& v : r.VolumeSets) {
    c.Passed += static_cast<int64_t>(v.Volumes.size());
    c.Total += static_cast<int64_t>(v.Volumes.size() + v.Missing.size());
  }
  return c;
}

CheckCount NestedCount(const ReleaseResult& r) {
  CheckCount c;
  for (const auto& n : r.Nested) {
    c.Passed += n.Valid ? 1 : 0;
    ++c.Total;
  }
  return c;
}

// "sfv 52/52, zip 20/20, rules 8/8" with sep between the parts; checks that did not run are
// left out, and the volume, unlisted and nested-release counts show only when they fail.
std::string Counts(const ReleaseResult& r, std::string_view sep) {
  std::string out;
  auto add = [&](std::string_view name, CheckCount c) {
    if (!out.empty()) out += sep;
    fmt::format_to(std::back_inserter(out), "{} {}/{}", name, c.Passed, c.Total);
  };
  if (r.Unchanged) {
    if (r.Unchanged->SFV) add("sfv", *r.Unchanged->SFV);
    if (r.Unchanged->ZIP) add("zip", *r.Unchanged->ZIP);
  } else {
    if (!r.SFV.empty()) add("sfv", SFVCount(r));
    if (!r.ZIP.empty()) add("zip", ZIPCount(r));
  }
  if (r.Rules) add("rules", RuleCount(r));
  if (const CheckCount v = VolumeCount(r); v.Passed < v.Total) add("volumes", v);
  if (!r.Unlisted.empty()) {
    if (!out.empty()) out += sep;
    out += fmt::format("unlisted {}", r.Unlisted.size());
  }
  if (const CheckCount n = NestedCount(r); n.Passed < n.Total) add("releases", n);
  return out;
}

// A path inside the release as seen from the release folder.
std::string Inside(const ReleaseResult& r, const std::string& path) {
  const std::string& root = r.FolderPath;
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
      path[root.size()] == '/') {
    return path.substr(root.size() + 1);
  }
  return path;
}

std::string Parens(const std::string& text) { return "(" + text + ")"; }

constexpr const char* kBitRot = "(content changed without modification: possible bit rot)";

// One failing item: what failed and why, the reason in parentheses or after a dash.
struct Item {
  std::string What;
  std::string Why;
};

std::string HoldsReleasesHint(const ReleaseResult& r) {
  return Parens(r.FolderPath + " holds release folders: use -r");
}

std::vector<Item> FailureItems(const ReleaseResult& r) {
  std::vector<Item> out;
  if (r.Category.empty()) {
    out.push_back({"unknown or unsupported release category", "(use --overwrite CATEGORY)"});
  }
  if (r.Rules && !r.Rules->Valid) {
    bool shown = false;
    for (const auto& rule : r.Rules->RuleResults) {
      if (rule.Valid) continue;
      out.push_back({"rule " + rule.Rule.Pattern, rule.Error ? "- " + rule.Error->Text() : ""});
      shown = true;
    }
    for (const auto& name : r.Rules->UnexpectedFiles) {
      out.push_back({name, "(unexpected)"});
      shown = true;
    }
    if (!shown) {
      for (const auto& e : r.Rules->Errors) out.push_back({e.Text(), ""});
    }
  }
  for (const auto& unread : r.Unread) {
    out.push_back({Inside(r, unread.Path), Parens("folder not searched: " + unread.Reason)});
  }
  // A rotted file is named once, for its rot, though its SFV entry fails too.
  const std::unordered_set<std::string> rotted(r.Rotted.begin(), r.Rotted.end());
  for (const auto& path : r.Rotted) out.push_back({Inside(r, path), kBitRot});
  for (const auto& f : r.UnreadFiles) out.push_back({Inside(r, f.Path), Parens(f.Reason)});
  // A file that both checks read (an archive listed by an SFV file) says which check found
  // what; an archive that cannot be tested always says so.
  auto isArchive = [&](std::string_view path) {
    return std::any_of(r.ZIP.begin(), r.ZIP.end(),
                       [&](const auto& z) { return z.ZIPFile.Path == path; });
  };
  for (const auto& s : r.SFV) {
    if (!s.Outcome) {
      out.push_back({Inside(r, s.Path), Parens(s.Outcome.error().Text())});
      continue;
    }
    for (const auto& res : s.Outcome->Results) {
      if (res.Valid) continue;
      const std::string why =
          res.Missing ? "MISSING" : (res.Error ? res.Error->Text() : std::string());
      const std::string path(res.Entry.Path);
      if (rotted.contains(paths::Clean(path))) continue;
      out.push_back({Inside(r, path), Parens(isArchive(path) ? "sfv: " + why : why)});
    }
  }
  for (const auto& z : r.ZIP) {
    const std::string zip = Inside(r, z.ZIPFile.Path);
    if (z.TotalEntries == 0 && !z.Errors.empty()) {
      out.push_back({zip, Parens("zip: " + z.Errors.front().Text())});
      continue;
    }
    for (const auto& res : z.Results) {
      if (res.Valid) continue;
      out.push_back(
          {zip + ": " + res.Entry.Name, Parens(res.Error ? res.Error->Text() : std::string())});
    }
  }
  // A volume an SFV file already names as missing is not named twice.
  std::unordered_set<std::string> missing;
  for (const auto& s : r.SFV) {
    if (!s.Outcome) continue;
    for (const auto& res : s.Outcome->Results) {
      if (res.Missing) missing.insert(paths::Clean(std::string(res.Entry.Path)));
    }
  }
  for (const auto& v : r.VolumeSets) {
    for (const auto& m : v.Missing) {
      if (!missing.contains(m)) out.push_back({Inside(r, m), "(missing from the volume set)"});
    }
  }
  for (const auto& u : r.Unlisted) out.push_back({Inside(r, u), "(not listed in any SFV file)"});
  for (const auto& n : r.Nested) {
    if (!n.Valid) out.push_back({Inside(r, n.FolderPath), "(release failed)"});
  }
  return out;
}

}  // namespace

CheckCount SFVCount(const ReleaseResult& r) {
  CheckCount c;
  for (const auto& s : r.SFV) {
    CheckCount one;
    if (s.Outcome) one = {s.Outcome->ValidFiles, s.Outcome->TotalFiles};
    AddFailure(one, !s.Outcome || s.Outcome->InvalidFiles > 0 || s.Outcome->MissingFiles > 0 ||
                        !s.Outcome->Errors.empty());
    c.Passed += one.Passed;
    c.Total += one.Total;
  }
  return c;
}

CheckCount ZIPCount(const ReleaseResult& r) {
  CheckCount c;
  for (const auto& z : r.ZIP) {
    CheckCount one{z.ValidEntries, z.TotalEntries};
    AddFailure(one, z.InvalidEntries > 0 || !z.Errors.empty());
    c.Passed += one.Passed;
    c.Total += one.Total;
  }
  return c;
}

std::string SummaryLine(const ReleaseResult& r) {
  std::string line = r.Valid ? kSuccessColor("✓") : kErrorColor("✗");
  line += ' ';
  line += TerminalSafe(r.FolderPath);
  line += "  ";
  line += r.Category.empty() ? std::string("unknown") : TerminalSafe(r.Category);
  if (const std::string counts = Counts(r, "  "); !counts.empty()) {
    line += "  ";
    line += counts;
  }
  if (r.Unchanged) {
    line += "  (unchanged; read ";
    line += report::LocalDate(r.Unchanged->ReadAt);
    line += ')';
  }
  line += '\n';
  return line;
}

std::string FailureLines(const ReleaseResult& r) {
  std::string out;
  for (const auto& item : FailureItems(r)) {
    out += fmt::format("    {} {}", kErrorColor("✗"), TerminalSafe(item.What));
    if (!item.Why.empty()) out += " " + kErrorColor(TerminalSafe(item.Why));
    out += "\n";
  }
  if (r.HoldsReleases) out += fmt::format("    {}\n", TerminalSafe(HoldsReleasesHint(r)));
  return out;
}

namespace {

// Files read again that changed since they were last read: a note, not a failure.
std::string NoteLines(const ReleaseResult& r) {
  std::string out;
  for (const auto& c : r.Changed) {
    out += fmt::format("    {} (changed since {})\n", TerminalSafe(Inside(r, c.Path)),
                       report::LocalDate(c.LastRead));
  }
  return out;
}

}  // namespace

std::string QuietLine(const ReleaseResult& r) {
  std::string line = TerminalSafe(r.FolderPath) + ": ";
  if (r.Category.empty()) {
    line += "unknown category";
    if (r.HoldsReleases) line += " " + TerminalSafe(HoldsReleasesHint(r));
  } else {
    line += "check failed";
    const auto items = FailureItems(r);
    if (!items.empty()) {
      line += ": " + TerminalSafe(items.front().What);
      if (!items.front().Why.empty()) line += " " + TerminalSafe(items.front().Why);
    }
  }
  const std::string counts = Counts(r, ", ");
  if (!counts.empty()) line += ", " + counts;
  return line + "\n";
}

namespace {

nlohmann::ordered_json CountDocument(const std::optional<CheckCount>& c) {
  if (!c) return nullptr;
  return {{"passed", c->Passed}, {"total", c->Total}};
}

// What the state file found: whether the release was shown without a read (with the counts
// of the read it was shown from), files of possible bit rot, files changed since they were
// last read, files that could not be read.
nlohmann::ordered_json StateDocument(const ReleaseResult& r) {
  nlohmann::ordered_json state;
  state["unchanged"] = r.Unchanged.has_value();
  if (r.Unchanged) {
    state["read_at"] = report::UTCTime(r.Unchanged->ReadAt);
    state["sfv"] = CountDocument(r.Unchanged->SFV);
    state["zip"] = CountDocument(r.Unchanged->ZIP);
  }
  state["bit_rot"] = r.Rotted;
  auto& changed = state["changed_since_read"] = nlohmann::ordered_json::array();
  for (const auto& c : r.Changed) {
    changed.push_back({{"path", c.Path}, {"last_read", report::UTCTime(c.LastRead)}});
  }
  auto& unread = state["unread_files"] = nlohmann::ordered_json::array();
  for (const auto& f : r.UnreadFiles) unread.push_back({{"path", f.Path}, {"error", f.Reason}});
  return state;
}

}  // namespace

nlohmann::ordered_json ReleaseDocument(const ReleaseResult& r, OutputFormat format,
                                       bool usesState) {
  nlohmann::ordered_json doc;
  doc["folder_path"] = r.FolderPath;
  doc["category"] = r.Category;
  doc["valid"] = r.Valid;
  doc["validate"] = r.Rules ? validate::ConvertValidationResult(*r.Rules) : nullptr;
  auto& sfv = doc["sfv"] = nlohmann::ordered_json::array();
  for (const auto& s : r.SFV) {
    if (s.Outcome) {
      sfv.push_back(sfv::ConvertValidationResult(*s.Outcome, format));
    } else {
      nlohmann::ordered_json failed;
      failed["sfv_file"] = {{"path", s.Path}};
      failed["errors"] = nlohmann::ordered_json::array({s.Outcome.error().Text()});
      sfv.push_back(std::move(failed));
    }
  }
  auto& zip = doc["zip"] = nlohmann::ordered_json::array();
  for (const auto& z : r.ZIP) {
    zip.push_back(zipcheck::ToDocument(zipcheck::ConvertZIPValidationResult(z)));
  }
  auto& sets = doc["volume_sets"] = nlohmann::ordered_json::array();
  for (const auto& v : r.VolumeSets) {
    sets.push_back({{"first", v.First}, {"volumes", v.Volumes}, {"missing", v.Missing}});
  }
  doc["unlisted"] = r.Unlisted;
  auto& nested = doc["nested_releases"] = nlohmann::ordered_json::array();
  for (const auto& n : r.Nested)
    nested.push_back({{"folder_path", n.FolderPath}, {"valid", n.Valid}});
  if (!r.Unread.empty()) {
    auto& unread = doc["unread_folders"] = nlohmann::ordered_json::array();
    for (const auto& u : r.Unread) unread.push_back({{"path", u.Path}, {"reason", u.Reason}});
  }
  if (usesState) doc["state"] = StateDocument(r);
  return doc;
}

report::Verdict DisplayRelease(const ReleaseResult& r, const ReleaseOptions& options) {
  report::Verdict verdict = report::ShowItem(
      !r.Valid, options.Format, options.Quiet,
      [&] {
        return report::WriteDocument(ReleaseDocument(r, options.Format, options.UsesState),
                                     options.Format);
      },
      [&] { return QuietLine(r); },
      [&] {
        std::string out = SummaryLine(r);
        if (!r.Valid) out += FailureLines(r);
        out += NoteLines(r);
        if (options.Verbose) {
          if (r.Rules) out += validate::FormatTextReport(*r.Rules, true);
          for (const auto& s : r.SFV) {
            if (s.Outcome) out += sfv::FormatSFVReport(*s.Outcome, true);
          }
          for (const auto& z : r.ZIP) out += zipcheck::FormatZIPReport(z, true);
          out += "\n";
        }
        return out;
      },
      // A release shown from the state as it passed tells nothing the state file does not
      // hold: its line may wait for the next ones.
      r.Unchanged.has_value() && r.Valid);
  // Each nested release follows on its own, as -r shows it.
  for (const auto& n : r.Nested) {
    if (report::OutputLost()) break;
    if (DisplayRelease(n, options) == report::Verdict::Failed) verdict = report::Verdict::Failed;
  }
  return verdict;
}

}  // namespace relvet::release
