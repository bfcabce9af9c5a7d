#pragma once
// The reports of the release check: one line per release with the failing items under it,
// the full reports of the three checks with -v, one document per release for scripts.
#include <string>

#include <nlohmann/json.hpp>

#include "release/check.hpp"
#include "report/display.hpp"

namespace relvet::release {

// The counts of the line: SFV entries that passed of those listed, archive entries of those
// tested; a check that failed without a failing item counts as one.
CheckCount SFVCount(const ReleaseResult& result);
CheckCount ZIPCount(const ReleaseResult& result);

// "✓ FOLDER  CATEGORY  sfv 52/52  zip 20/20  rules 8/8", counts of the checks that ran.
std::string SummaryLine(const ReleaseResult& result);

// The failing items of a release, one indented line each.
std::string FailureLines(const ReleaseResult& result);

// The line of a failing release in a quiet run: "PATH: check failed: FIRST ITEM (REASON),
// sfv 2/3, zip 5/6".
std::string QuietLine(const ReleaseResult& result);

// The document of one release: folder_path, category, valid, and the validate, sfv and zip
// reports as those commands write them.
// With usesState (check --state), a "state" object says what the state file found.
nlohmann::ordered_json ReleaseDocument(const ReleaseResult& result, OutputFormat format,
                                       bool usesState = false);

// Prints one release, then the releases nested in it, in the run's format.
report::Verdict DisplayRelease(const ReleaseResult& result, const ReleaseOptions& options);

}  // namespace relvet::release
