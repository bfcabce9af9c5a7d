#pragma once
// What `relvet state` shows of a state file: how its releases stand, which ones were never
// read in full, and which folders are gone, with the records of gone ones forgotten on request.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "state/store.hpp"
#include "support/error.hpp"
#include "support/output_format.hpp"

namespace relvet::state {

// How long a run waits for another one that holds the state file: RELVET_STATE_WAIT in
// seconds (a fraction allowed) when set, 10 s otherwise.
Result<std::chrono::milliseconds> WaitFromEnvironment();

enum class Folder {
  Present,
  Gone,         // not there, while the folder that held it is
  Unreachable,  // not there, nor the folder that held it (a disk not mounted), or unreadable
};

// Where the folder of a recorded release stands now.
Folder FolderOf(const std::string& path);

struct ReleaseStanding {
  ReleaseRecord Record;
  Folder Where = Folder::Present;
};

struct StateSummary {
  std::string StateFile;
  std::string Host;
  int SchemaVersion = kSchemaVersion;
  std::vector<ReleaseStanding> Releases;              // path order
  std::optional<std::vector<std::string>> Forgotten;  // with --forget-missing only
};

// Reads every release of the store and where its folder stands. A release nested in one whose
// folder is gone is gone with it, whatever its own folder's parent says.
Result<StateSummary> Summarize(Store& store);

// Forgets the releases whose folders are gone and takes them out of the summary.
Status ForgetGone(Store& store, StateSummary& summary);

std::string SummaryText(const StateSummary& summary);
// One document for --json and --yaml.
nlohmann::ordered_json SummaryDocument(const StateSummary& summary);
// One document per release, for --jsonl.
nlohmann::ordered_json ReleaseDocument(const ReleaseStanding& release);

struct ShowOptions {
  OutputFormat Format = OutputFormat::Text;
  bool ForgetMissing = false;
};

// Opens the state file (never creating it) and writes what it holds to standard output.
Status ShowState(const std::string& path, const ShowOptions& options);

}  // namespace relvet::state
