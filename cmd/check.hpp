#pragma once
// What the checking commands (sfv, zip, validate) share: their common flags and the run
// inside the optional CPU profile.
#include <cstdint>
#include <functional>
#include <string>

#include "cmd/registry.hpp"
#include "engine/settings.hpp"
#include "support/error.hpp"
#include "support/output_format.hpp"

namespace relvet::cmd {

struct ReportFlags {
  bool Verbose = false;
  bool Quiet = false;
  bool Recursive = false;
  std::string Cpuprofile;
  bool Json = false;
  bool Yaml = false;
  bool JsonLines = false;

  OutputFormat Format() const { return OutputFormatFor(Json, Yaml, JsonLines); }
};

struct EngineFlags {
  int64_t Workers = 0;
  int64_t BufferSize = 0;
};

// -v, -q, -r, --cpuprofile and the exclusive --json and --yaml, with the command's own words
// for -v and -r. The command's body reports its own failures (see RunCheck).
void AddReportFlags(Command& cmd, ReportFlags& flags, const char* verboseUsage,
                    const char* recursiveUsage);
// The exclusive --json, --yaml and --jsonl alone, for commands that report without checking.
void AddFormatFlags(Command& cmd, bool& json, bool& yaml, bool& jsonLines);
// -w and -b of the sfv and zip engines, with the command's own words for -b.
void AddEngineFlags(Command& cmd, EngineFlags& flags, const char* bufferSizeUsage);

engine::CheckSettings SettingsFrom(const EngineFlags& engine, const ReportFlags& report);

// Runs the work inside the optional CPU profile. A failure (of the profile set-up, of the
// work, or of writing standard output) is written as "Error: <message>" on standard error
// and returned with an empty text, which fails the run without more words; the profile is
// completed on that path too.
Status RunCheck(const std::string& cpuprofile, const std::function<Status()>& work);

}  // namespace relvet::cmd
