#include "report/interrupt.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

namespace relvet::report::interrupt {
namespace {

// Read by the handler: only lock-free atomics are safe there.
std::atomic<int> openFd{-1};
std::atomic<bool> openEscapes{false};
std::atomic<int> holds{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// The held work runs on other threads; this one sleeps (nanosleep is safe in a handler).
void WaitForHolds() {
  constexpr timespec kStep{0, 1'000'000};
  const auto steps = std::chrono::milliseconds(kHoldLimit).count();
  for (int64_t i = 0; i < steps && holds.load() > 0; ++i) nanosleep(&kStep, nullptr);
}

extern "C" void OnSignal(int sig) {
  const int fd = openFd.exchange(-1);
  if (fd >= 0) {
    static constexpr char kEnd[] = "\x1b[0m\n";
    const bool reset = openEscapes.load();
    const char* end = reset ? kEnd : kEnd + sizeof kEnd - 2;
    const size_t size = reset ? sizeof kEnd - 1 : 1;
    [[maybe_unused]] const ssize_t written = write(fd, end, size);
  }
  WaitForHolds();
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

void HoldExit() { holds.fetch_add(1); }
void AllowExit() { holds.fetch_sub(1); }

}  // namespace relvet::report::interrupt
