#pragma once

namespace relvet::process {

// Sets the heap up for this program's pattern: one short run that may build tables of a few
// megabytes and reads files with several threads. Call first thing in main.
void SetUpHeap();

}  // namespace relvet::process
