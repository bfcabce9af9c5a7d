#pragma once

namespace relvet::process {

// Tunes the C allocator for this program's pattern: one short run that may build tables of
// a few megabytes and reads files with several threads. Call first thing in main.
void SetUpHeap();

// Lets the threads of this run allocate from heaps of their own, up to heaps in all, instead
// of from the one heap SetUpHeap sets up: for a run whose threads mostly allocate (listing
// folders side by side) rather than read, and so would otherwise take turns at the heap's
// lock. Only takes effect when called before a second thread has allocated.
void GiveThreadsHeaps(int heaps);

}  // namespace relvet::process
