/*
 * Runs the archive test over a list of folders by giving the shared folder driver the ZIP-specific
 * parts: how to recognise and find archives, and how to make a check for each. Every archive
 * becomes a ZIPItem, whose Run tests it and stores the outcome that Show later prints.
 */
#include "zipcheck/batch.hpp"

#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "folders/driver.hpp"
#include "report/diagnostics.hpp"
#include "report/display.hpp"
#include "zipcheck/engine.hpp"
#include "zipcheck/report.hpp"

namespace relvet::zipcheck {

namespace {

// An archive that cannot be listed is reported as one failure, not returned as an error, and
// shows no live view.
class ZIPItem final : public folders::ItemCheck {
 public:
  // Only a reference to the settings is kept, so they must outlive the item.
  ZIPItem(std::string path, const engine::CheckSettings& settings)
      : path_(std::move(path)), settings_(settings) {}

  // Ends in one of two kinds of outcome: an archive that cannot be listed becomes a result that
  // Show displays, while a test run that breaks off is kept as an error that Show returns without
  // displaying anything.
  void Run(engine::Relay& relay) override {
    auto listed = ListZIPFile(path_);
    if (!listed) {
      outcome_ = UnlistedZIP(path_, listed.error());
      return;
    }
    if (!settings_.Quiet) relay.Offer(std::make_unique<report::ProgressDisplay>(settings_));
    // The listing is moved in with its open reader, so the archive's directory is not read a
    // second time.
    auto result = ValidateListedZIP(std::move(*listed), settings_.Engine, relay, relay.ForEngine());
    if (!result) {
      outcome_ = std::unexpected(Wrap("failed to validate ZIP", result.error()));
      return;
    }
    outcome_ = std::move(*result);
  }

  Result<report::Verdict> Show() override {
    if (!outcome_) return std::unexpected(outcome_.error());
    return DisplayZIPResult(*outcome_, settings_);
  }

 private:
  std::string path_;
  const engine::CheckSettings& settings_;
  // Holds an error until Run replaces it, so Show called too early returns "not tested" and not an
  // empty success.
  Result<ZIPValidationResult> outcome_ = Fail("not tested");
};

}  // namespace

Status ValidateZIPFolders(const std::vector<std::string>& folders,
                          const engine::CheckSettings& settings) {
  report::Diagnostics::Run().Begin();
  return folders::CheckFolders(
      folders, settings.Recursive,
      {"No ZIP files found in ", HasZIPExtension, FindZIPFiles,
       [](const std::string& root) { return folders::SearchTree(root, HasZIPExtension); },
       [&](const std::string& zip) { return std::make_unique<ZIPItem>(zip, settings); },
       settings.Engine.Workers,
       report::WantsTally(settings.Format, settings.Quiet, settings.Recursive, folders.size())
           ? "archives"
           : nullptr});
}

}  // namespace relvet::zipcheck
