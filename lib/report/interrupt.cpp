#include "report/interrupt.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace relvet::report::interrupt {
namespace {

// Read by the handler: only lock-free atomics are safe there.
std::atomic<int> openFd{-1};
std::atomic<bool> openEscapes{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void OnSignal(int sig) {
  const int fd = openFd.exchange(-1);
  if (fd >= 0) {
    static constexpr char kEnd[] = "\x1b[0m\n";
    const bool reset = openEscapes.load();
    const char* end = reset ? kEnd : kEnd + sizeof kEnd - 2;
    const size_t size = reset ? sizeof kEnd - 1 : 1;
    [[maybe_unused]] const ssize_t written = write(fd, end, size);
  }
  _exit(128 + sig);
}

}  // namespace

void InstallHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // One signal at a time: a second one waits for the first to end the process.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void LineOpen(int fd, bool escapes) {
  openEscapes.store(escapes);
  openFd.store(fd);
}

void LineClosed() { openFd.store(-1); }

}  // namespace relvet::report::interrupt
