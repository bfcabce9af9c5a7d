#pragma once
// The settings of one sfv or zip run, from its flags.
#include "engine/observer.hpp"
#include "support/output_format.hpp"

namespace relvet::engine {

struct CheckSettings {
  EngineOptions Engine;
  bool Verbose = false;    // list every entry in text reports
  bool Quiet = false;      // text reports only for failures, as one line on standard error
  bool Recursive = false;  // search whole trees below the folder arguments
  OutputFormat Format = OutputFormat::Text;
};

}  // namespace relvet::engine
