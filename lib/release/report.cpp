#include "release/report.hpp"

#include <fmt/format.h>

#include "report/document.hpp"
#include "report/show.hpp"
#include "sfv/display.hpp"
#include "sfv/output.hpp"
#include "text/terminal.hpp"
#include "validate/display.hpp"
#include "validate/output.hpp"
#include "zipcheck/report.hpp"

namespace relvet::release {
namespace {

using checksum::kErrorColor;
using checksum::kSuccessColor;
using text::TerminalSafe;

struct Count {
  int64_t Passed = 0;
  int64_t Total = 0;
};

Count SFVCount(const ReleaseResult& r) {
  Count c;
  for (const auto& s : r.SFV) {
    if (!s.Outcome) continue;
    c.Passed += s.Outcome->ValidFiles;
    c.Total += s.Outcome->TotalFiles;
  }
  return c;
}

Count ZIPCount(const ReleaseResult& r) {
  Count c;
  for (const auto& z : r.ZIP) {
    c.Passed += z.ValidEntries;
    c.Total += z.TotalEntries;
  }
  return c;
}

Count RuleCount(const ReleaseResult& r) {
  Count c;
  if (!r.Rules) return c;
  for (const auto& rule : r.Rules->RuleResults) {
    c.Passed += rule.Valid ? 1 : 0;
    ++c.Total;
  }
  return c;
}

// "sfv 52/52, zip 20/20, rules 8/8" with sep between the parts; checks that did not run are
// left out.
std::string Counts(const ReleaseResult& r, std::string_view sep) {
  std::string out;
  auto add = [&](std::string_view name, Count c) {
    if (!out.empty()) out += sep;
    out += fmt::format("{} {}/{}", name, c.Passed, c.Total);
  };
  if (!r.SFV.empty()) add("sfv", SFVCount(r));
  if (!r.ZIP.empty()) add("zip", ZIPCount(r));
  if (r.Rules) add("rules", RuleCount(r));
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

std::string Item(std::string_view what, std::string_view why) {
  std::string line = fmt::format("    {} {}", kErrorColor("✗"), TerminalSafe(what));
  if (!why.empty()) line += " " + kErrorColor(TerminalSafe(why));
  return line + "\n";
}

std::string Parens(const std::string& text) { return "(" + text + ")"; }

}  // namespace

std::string SummaryLine(const ReleaseResult& r) {
  std::string line = fmt::format("{} {}", r.Valid ? kSuccessColor("✓") : kErrorColor("✗"),
                                 TerminalSafe(r.FolderPath));
  line += "  " + (r.Category.empty() ? std::string("unknown") : TerminalSafe(r.Category));
  const std::string counts = Counts(r, "  ");
  if (!counts.empty()) line += "  " + counts;
  return line + "\n";
}

std::string FailureLines(const ReleaseResult& r) {
  std::string out;
  if (r.Category.empty()) {
    out += Item("unknown or unsupported release category", "(use --overwrite CATEGORY)");
  }
  if (r.Rules && !r.Rules->Valid) {
    bool shown = false;
    for (const auto& rule : r.Rules->RuleResults) {
      if (rule.Valid) continue;
      out += Item("rule " + rule.Rule.Pattern, rule.Error ? "- " + rule.Error->Text() : "");
      shown = true;
    }
    for (const auto& name : r.Rules->UnexpectedFiles) {
      out += Item(name, "(unexpected)");
      shown = true;
    }
    if (!shown) {
      for (const auto& e : r.Rules->Errors) out += Item(e.Text(), "");
    }
  }
  for (const auto& unread : r.Unread) {
    out += Item(Inside(r, unread.Path), Parens("folder not searched: " + unread.Reason));
  }
  for (const auto& s : r.SFV) {
    if (!s.Outcome) {
      out += Item(Inside(r, s.Path), Parens(s.Outcome.error().Text()));
      continue;
    }
    for (const auto& res : s.Outcome->Results) {
      if (res.Valid) continue;
      const std::string why =
          res.Missing ? "(MISSING)" : Parens(res.Error ? res.Error->Text() : std::string());
      out += Item(Inside(r, std::string(res.Entry.Path)), why);
    }
  }
  for (const auto& z : r.ZIP) {
    const std::string zip = Inside(r, z.ZIPFile.Path);
    if (z.TotalEntries == 0 && !z.Errors.empty()) {
      out += Item(zip, Parens(z.Errors.front().Text()));
      continue;
    }
    for (const auto& res : z.Results) {
      if (res.Valid) continue;
      out +=
          Item(zip + ": " + res.Entry.Name, Parens(res.Error ? res.Error->Text() : std::string()));
    }
  }
  return out;
}

nlohmann::ordered_json ReleaseDocument(const ReleaseResult& r, OutputFormat format) {
  nlohmann::ordered_json doc;
  doc["folder_path"] = r.FolderPath;
  doc["category"] = r.Category;
  doc["valid"] = r.Valid;
  doc["validate"] = r.Rules ? validate::ConvertValidationResult(*r.Rules) : nullptr;
  auto& sfv = doc["sfv"] = nlohmann::ordered_json::array();
  for (const auto& s : r.SFV) {
    if (s.Outcome) {
      sfv.push_back(checksum::ConvertValidationResult(*s.Outcome, format));
    } else {
      nlohmann::ordered_json failed;
      failed["sfv_file"] = {{"path", s.Path}};
      failed["errors"] = nlohmann::ordered_json::array({s.Outcome.error().Text()});
      sfv.push_back(std::move(failed));
    }
  }
  auto& zip = doc["zip"] = nlohmann::ordered_json::array();
  for (const auto& z : r.ZIP) {
    zip.push_back(checksum::ToDocument(checksum::ConvertZIPValidationResult(z)));
  }
  if (!r.Unread.empty()) {
    auto& unread = doc["unread_folders"] = nlohmann::ordered_json::array();
    for (const auto& u : r.Unread) unread.push_back({{"path", u.Path}, {"reason", u.Reason}});
  }
  return doc;
}

checksum::Verdict DisplayRelease(const ReleaseResult& r, const ReleaseOptions& options) {
  return checksum::ShowItem(
      !r.Valid, options.Format, options.Quiet,
      [&] { return checksum::WriteDocument(ReleaseDocument(r, options.Format), options.Format); },
      [&] {
        const std::string counts = Counts(r, ", ");
        return fmt::format("{}: {}{}\n", TerminalSafe(r.FolderPath),
                           r.Category.empty() ? "unknown category" : "check failed",
                           counts.empty() ? "" : ", " + counts);
      },
      [&] {
        std::string out = SummaryLine(r);
        if (!r.Valid) out += FailureLines(r);
        if (options.Verbose) {
          if (r.Rules) out += validate::FormatTextReport(*r.Rules, true);
          for (const auto& s : r.SFV) {
            if (s.Outcome) out += checksum::FormatSFVReport(*s.Outcome, true);
          }
          for (const auto& z : r.ZIP) out += checksum::FormatZIPReport(z, true);
          out += "\n";
        }
        return out;
      });
}

}  // namespace relvet::release
