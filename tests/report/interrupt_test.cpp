// Ctrl-C ends the process at once, but lets held work (a save in a state file) end first.
#include "report/interrupt.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace relvet::report::interrupt {
namespace {

// Runs a child that holds the exit while another thread works for 300 ms and then writes
// marker, and interrupts itself meanwhile; returns how it ended.
int InterruptedWhileHeld(const std::string& marker, bool hold) {
  const pid_t pid = fork();
  if (pid == 0) {
    InstallHandlers();
    if (hold) HoldExit();
    std::thread work([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      std::ofstream(marker) << "saved";
      if (hold) AllowExit();
    });
    work.detach();
    // The worker is started with the signal mask of this thread: the handler runs here.
    raise(SIGINT);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(Interrupt, WaitsForHeldWorkBeforeEnding) {
  const std::string marker = testing::TempDir() + "interrupt-held-" + std::to_string(getpid());
  std::remove(marker.c_str());
  const int status = InterruptedWhileHeld(marker, true);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  EXPECT_EQ(access(marker.c_str(), F_OK), 0) << "the held work was cut short";
  std::remove(marker.c_str());
}

TEST(Interrupt, EndsAtOnceWithNothingHeld) {
  const std::string marker = testing::TempDir() + "interrupt-free-" + std::to_string(getpid());
  std::remove(marker.c_str());
  const int status = InterruptedWhileHeld(marker, false);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << "the process waited for work nobody held";
  std::remove(marker.c_str());
}

}  // namespace
}  // namespace relvet::report::interrupt
