/*
 * Connects SFV checking to the shared folder driver. ValidateFolders hands CheckFolders the ways
 * to recognize and find SFV files and a factory that makes an SFVItem for each; the item's Run
 * parses and validates, and its Show reports what Run stored.
 */
#include "sfv/batch.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "folders/driver.hpp"
#include "report/diagnostics.hpp"
#include "report/display.hpp"
#include "sfv/display.hpp"
#include "sfv/engine.hpp"
#include "sfv/parse.hpp"

namespace relvet::sfv {
namespace {

class SFVItem final : public folders::ItemCheck {
 public:
  SFVItem(std::string path, const engine::CheckSettings& settings)
      : path_(std::move(path)), settings_(settings) {}

  // Returns nothing, so parse and validation failures are stored in outcome_ for Show to hand on.
  void Run(engine::Relay& relay) override {
    auto file = ParseSFVFile(path_);
    if (!file) {
      outcome_ = std::unexpected(Wrap("failed to parse SFV file " + path_, file.error()));
      return;
    }
    if (!settings_.Quiet) {
      // A single folder's short list is shown as a tree before it is checked.
      std::vector<std::string> tree;
      // The tree stays empty for a recursive run or a list longer than kFileTreeLimit. It must be
      // built before ValidateSFV below, which takes the file by move.
      if (!settings_.Recursive && file->Entries.size() <= report::kFileTreeLimit) {
        for (const SFVEntry& e : file->Entries) {
          if (!e.NotAnEntry()) tree.push_back(e.Path);
        }
      }
      relay.Offer(std::make_unique<report::ProgressDisplay>(settings_, std::move(tree)));
    }
    auto result = ValidateSFV(std::move(*file), settings_.Engine, relay, relay.ForEngine());
    if (!result) {
      outcome_ = std::unexpected(Wrap("failed to validate SFV", result.error()));
      return;
    }
    outcome_ = std::move(*result);
  }

  Result<report::Verdict> Show() override {
    if (!outcome_) return std::unexpected(outcome_.error());
    return DisplayResult(*outcome_, settings_);
  }

 private:
  std::string path_;
  // A reference, so the settings must outlive the item.
  const engine::CheckSettings& settings_;
  // Starts as an error, so Show without a completed Run fails instead of reporting an empty
  // result.
  Result<ValidationResult> outcome_ = Fail("not checked");
};

}  // namespace

Status ValidateFolders(const std::vector<std::string>& folders,
                       const engine::CheckSettings& settings) {
  report::Diagnostics::Run().Begin();
  return folders::CheckFolders(
      folders, settings.Recursive,
      {"No SFV files found in ", HasSFVExtension, FindSFVFiles,
       [](const std::string& root) { return folders::SearchTree(root, HasSFVExtension); },
       [&](const std::string& sfv) { return std::make_unique<SFVItem>(sfv, settings); },
       settings.Engine.Workers,
       report::WantsTally(settings.Format, settings.Quiet, settings.Recursive, folders.size())
           ? "SFV files"
           : nullptr});
}

}  // namespace relvet::sfv
