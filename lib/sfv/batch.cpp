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

namespace relvet::checksum {
namespace {

class SFVItem final : public ItemCheck {
 public:
  SFVItem(std::string path, const CheckSettings& settings)
      : path_(std::move(path)), settings_(settings) {}

  void Run(ProgressObserver& observer) override {
    auto file = ParseSFVFile(path_);
    if (!file) {
      outcome_ = std::unexpected(Wrap("failed to parse SFV file " + path_, file.error()));
      unparsed_ = true;
      return;
    }
    // A single folder's short list is shown as a tree before it is checked.
    if (!settings_.Recursive && file->Entries.size() <= kFileTreeLimit) {
      for (const SFVEntry& e : file->Entries) {
        if (!e.NotAnEntry()) tree_.push_back(e.Path);
      }
    }
    auto result = ValidateSFV(std::move(*file), settings_.Engine, observer);
    if (!result) {
      outcome_ = std::unexpected(Wrap("failed to validate SFV", result.error()));
      return;
    }
    outcome_ = std::move(*result);
  }

  std::unique_ptr<ProgressObserver> Display() override {
    // (Read only once Run has started the engine or ended, so never while Run writes them.)
    if (settings_.Quiet || unparsed_) return nullptr;
    return std::make_unique<ProgressDisplay>(settings_, tree_);
  }

  Result<Verdict> Show() override {
    if (!outcome_) return std::unexpected(outcome_.error());
    return DisplayResult(*outcome_, settings_);
  }

 private:
  std::string path_;
  const CheckSettings& settings_;
  std::vector<std::string> tree_;
  Result<ValidationResult> outcome_ = Fail("not checked");
  bool unparsed_ = false;
};

}  // namespace

Status ValidateFolders(const std::vector<std::string>& folders, const CheckSettings& settings) {
  Diagnostics::Run().Begin();
  return CheckFolders(
      folders, settings.Quiet, settings.Recursive,
      {"No SFV files found in ", HasSFVExtension, FindSFVFiles,
       [](const std::string& root) { return SearchTree(root, HasSFVExtension); },
       [&](const std::string& sfv) { return std::make_unique<SFVItem>(sfv, settings); },
       settings.Engine.Workers,
       WantsTally(settings.Format, settings.Quiet, settings.Recursive, folders.size())
           ? "SFV files"
           : nullptr});
}

}  // namespace relvet::checksum
