#pragma once
// How a run of checks is scheduled. Whoever starts the run decides it and hands it to the
// engine; the observer only hears how the run goes.
#include "engine/observer.hpp"

namespace relvet::engine {

struct Schedule {
  // The counters the workers feed as they read, for a live view of large files; none when
  // nobody looks. The engine reports them to its observer (Reading) while the run lasts.
  ReadCounters* Counters = nullptr;
  // Other checks run beside this one and keep the processors busy: a small run that nobody
  // looks at then runs on the calling thread.
  bool OthersRunBeside = false;
};

}  // namespace relvet::engine
