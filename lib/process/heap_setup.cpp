#include "process/heap_setup.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gperftools/tcmalloc.h>

#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RELVET_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RELVET_ASAN 1
#endif

namespace relvet::process {

#ifdef RELVET_ASAN

void SetUpHeap() {}  // the sanitizer brings its own allocator

#else

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
// Heap set aside at start: checking thousands of files needs a few megabytes of tables.
constexpr size_t kReserve = size_t{16} << 20;

uintptr_t AlignUp(uintptr_t v) { return (v + kHugePage - 1) & ~(kHugePage - 1); }
uintptr_t AlignDown(uintptr_t v) { return v & ~(kHugePage - 1); }
uintptr_t ProgramBreak() { return reinterpret_cast<uintptr_t>(sbrk(0)); }

// Stores through a volatile pointer keep the compiler from dropping allocations whose only
// purpose is their effect on the heap.
void* volatile heldBlock = nullptr;

}  // namespace

// The executable links tcmalloc (one cache per thread: threads that allocate much, and free
// what other threads made, never queue at a heap's lock); other programs of this code, such as
// the tests, keep the C library's allocator. Either grows its heap at the program break.
#pragma weak tc_version
namespace {
bool CAllocator() { return &tc_version == nullptr; }
}  // namespace

// The first touch of every 4 KiB page is a page fault, and under virtualisation a fault can
// cost 10-20 µs: checking 3,000 small files touched some 600 pages of tables and buffers
// beyond what reading them needs, a tenth of the run's processor time. Huge pages turn those
// faults into a few.
void SetUpHeap() {
  const bool cAllocator = CAllocator();
  if (cAllocator) {
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);   // large tables come from the heap too
    mallopt(M_TRIM_THRESHOLD, 256 << 20);  // freed memory is kept, not faulted in again
  }
  const uintptr_t before = ProgramBreak();
  void* block = std::malloc(kReserve);
  heldBlock = block;
  std::free(block);
  const uintptr_t after = ProgramBreak();
  const uintptr_t begin = AlignUp(before), end = AlignDown(after);
  if (block == nullptr || end <= begin) return;  // the heap did not grow in place
  if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0) return;
  if (!cAllocator) return;
  // The heap starts part-way into a huge page, and that head can only have small pages. A
  // block that is never freed covers it, so that the next allocations start at begin.
  const uintptr_t top = after - mallinfo2().keepcost;
  if (begin > top + 64) heldBlock = std::malloc(begin - top - 2 * sizeof(size_t));
}

#endif

}  // namespace relvet::process
