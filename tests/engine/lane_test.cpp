// The lane runs what it is handed one task at a time, in order, on a thread of its own.
#include "engine/lane.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace relvet::engine {
namespace {

TEST(Lane, RunsTasksInOrderBesideTheCaller) {
  std::mutex mu;
  std::vector<int> order;
  std::atomic<bool> release{false};
  std::thread::id ranOn;
  Lane lane;
  // The first task holds the lane until the caller has handed in the rest.
  lane.Submit([&] {
    while (!release.load()) std::this_thread::yield();
    ranOn = std::this_thread::get_id();
  });
  uint64_t last = 0;
  for (int i = 0; i < 100; ++i) {
    last = lane.Submit([&, i] {
      std::lock_guard lock(mu);
      order.push_back(i);
    });
  }
  EXPECT_EQ(last, 101u);
  release = true;
  lane.WaitFor(last);
  EXPECT_NE(ranOn, std::this_thread::get_id());
  std::lock_guard lock(mu);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(Lane, WaitForReturnsOnceThatTaskHasRun) {
  Lane lane;
  std::atomic<int> ran{0};
  const uint64_t slow = lane.Submit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ran = 1;
  });
  lane.Submit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ran = 2;
  });
  lane.WaitFor(slow);
  EXPECT_EQ(ran.load(), 1);
  lane.Wait();
  EXPECT_EQ(ran.load(), 2);
}

TEST(Lane, EndsOnlyOnceEveryTaskHasRun) {
  std::atomic<int> ran{0};
  for (const auto watch : {std::chrono::microseconds(50), std::chrono::microseconds(500)}) {
    Lane lane;
    lane.WatchFor(watch);
    for (int i = 0; i < 10; ++i) {
      lane.Submit([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++ran;
      });
    }
  }
  EXPECT_EQ(ran.load(), 20);
}

TEST(Lane, TasksHandedInQuietlyRunOnceWokenOrWaitedFor) {
  Lane lane;
  lane.Submit([] {});
  lane.Wait();
  // Long enough for the lane's thread to have gone to sleep.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::atomic<int> ran{0};
  lane.SubmitQuietly([&] { ran = 1; });
  lane.Wake();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ran.load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  EXPECT_EQ(ran.load(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // A wait for a task handed in quietly wakes the thread itself.
  const uint64_t quiet = lane.SubmitQuietly([&] { ran = 2; });
  std::atomic<bool> waited{false};
  std::thread waiter([&] {
    lane.WaitFor(quiet);
    waited = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!waited.load() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(waited.load());
  lane.Wake();  // so that a failing wait still ends
  waiter.join();
  EXPECT_EQ(ran.load(), 2);
}

TEST(Lane, ItsThreadTakesNoInterrupt) {
  Lane lane;
  bool blocked = false;
  lane.Submit([&] {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    blocked = sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1;
  });
  lane.Wait();
  EXPECT_TRUE(blocked);
}

}  // namespace
}  // namespace relvet::engine
