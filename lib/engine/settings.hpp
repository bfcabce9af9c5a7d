#pragma once
// The settings of one sfv or zip run, from its flags.
#include "engine/observer.hpp"
#include "support/output_format.hpp"

namespace relvet::checksum {

struct CheckSettings {
  EngineOptions engine;
  bool verbose = false;    // list every entry in text reports
  bool quiet = false;      // text reports only for failures, as one line on standard error
  bool recursive = false;  // search whole trees below the folder arguments
  OutputFormat format = OutputFormat::Text;
};

}  // namespace relvet::checksum
