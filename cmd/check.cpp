#include "cmd/check.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <system_error>

#include "fs/write.hpp"
#include "process/profiling.hpp"
#include "report/diagnostics.hpp"
#include "report/interrupt.hpp"
#include "text/terminal.hpp"

namespace relvet::cmd {

void AddReportFlags(Command& cmd, ReportFlags& flags, const char* verboseUsage,
                    const char* recursiveUsage) {
  FlagSet& f = cmd.Flags;
  f.Bool(&flags.Verbose, "verbose", 'v', verboseUsage);
  f.Bool(&flags.Quiet, "quiet", 'q', "Quiet mode - only show errors");
  f.Bool(&flags.Recursive, "recursive", 'r', recursiveUsage);
  f.String(&flags.Cpuprofile, "cpuprofile", 0, "Write CPU profile to file");
  f.SetHint("cpuprofile", cli::ValueHint::Files);
  AddFormatFlags(cmd, flags.Json, flags.Yaml, flags.JsonLines);
  cmd.SilenceErrors = true;
}

void AddFormatFlags(Command& cmd, bool& json, bool& yaml, bool& jsonLines) {
  FlagSet& f = cmd.Flags;
  f.Bool(&json, "json", 0, "Output results in JSON format");
  f.Bool(&yaml, "yaml", 0, "Output results in YAML format");
  f.Bool(&jsonLines, "jsonl", 0,
         "Output results in JSON Lines format (one compact JSON document per line)");
  cmd.MarkFlagsMutuallyExclusive({"json", "yaml", "jsonl"});
}

void AddEngineFlags(Command& cmd, EngineFlags& flags, const char* bufferSizeUsage) {
  FlagSet& f = cmd.Flags;
  f.Int64(&flags.Workers, "workers", 'w', "Number of parallel workers (0 = auto-detect)");
  f.Int64(&flags.BufferSize, "buffer-size", 'b', bufferSizeUsage);
}

engine::CheckSettings SettingsFrom(const EngineFlags& engine, const ReportFlags& report) {
  return {{engine.Workers, engine.BufferSize},
          report.Verbose,
          report.Quiet,
          report.Recursive,
          report.Format()};
}

namespace {

// The one error line of a run.
// Memory or threads that cannot be had end the run like any other error, not with an abort.
Status RunGuarded(const std::function<Status()>& work) {
  try {
    return work();
  } catch (...) {
    return Fail(ExceptionText(std::current_exception()));
  }
}

}  // namespace

Status RunCheck(const std::string& cpuprofile, const std::function<Status()>& work) {
  report::interrupt::InstallHandlers();
  const auto stopProfiling = process::SetupProfiling(cpuprofile);
  if (!stopProfiling) {
    report::Diagnostics::Run().Error(
        fmt::format("Error: {}\n", text::TerminalSafe(stopProfiling.error().Text())));
    return Fail("");
  }
  const Status result = RunGuarded(work);
  // Whatever is still buffered must reach standard output too: a run whose output was lost
  // has not done its job, even when every check passed.
  const Status flushed = fs::StandardOutput().Flush();
  if (!result || !flushed) {
    // The run's own error says more than a lost write; one line is enough.
    const Error& error = !result ? result.error() : flushed.error();
    report::Diagnostics::Run().Error(fmt::format("Error: {}\n", text::TerminalSafe(error.Text())));
    // A failed check is exactly when a profile is wanted; leaving it unfinished would
    // leave an empty file.
    (*stopProfiling)();
    return Fail("");
  }
  (*stopProfiling)();
  // A failure to write on standard error cannot be told to anyone; it still fails the run.
  if (!fs::StandardError().Flush()) return Fail("");
  return {};
}

}  // namespace relvet::cmd
