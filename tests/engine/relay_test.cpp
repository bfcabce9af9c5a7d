// A check that ran ahead of its turn shows, once attached, where it stands, then follows.
#include "engine/relay.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/pool.hpp"

namespace relvet::checksum {
namespace {

class Recorder final : public ProgressObserver {
 public:
  void Started(int64_t total, int64_t workers) override {
    Calls.push_back("started " + std::to_string(total) + " " + std::to_string(workers));
  }
  void Advanced(int64_t done, uint64_t bytes) override {
    Calls.push_back("advanced " + std::to_string(done) + " " + std::to_string(bytes));
  }
  void Finished() override { Calls.push_back("finished"); }
  ReadCounters* Counters() override { return &counters; }
  void Poll() override { Calls.push_back("poll read " + std::to_string(counters.Read.load())); }
  std::vector<std::string> Calls;
  ReadCounters counters;
};

TEST(Relay, AttachedLateCatchesUpInOneStepThenFollows) {
  Relay relay(true);
  relay.Started(10, 2);
  relay.Advanced(1, 100);
  relay.Advanced(2, 50);
  relay.Counters()->AddRead(170);
  relay.Poll();  // nobody looks yet
  Recorder shown;
  relay.Attach(&shown);
  relay.Advanced(3, 25);
  relay.Counters()->AddRead(25);
  relay.Poll();
  relay.Finished();
  relay.Attach(nullptr);
  relay.Advanced(4, 1);  // after detaching nothing more arrives
  EXPECT_EQ(shown.Calls, (std::vector<std::string>{"started 10 2", "advanced 2 150",
                                                   "advanced 3 25", "poll read 195", "finished"}));
}

TEST(Relay, AttachedAfterTheEndShowsTheWholeRun) {
  Relay relay(true);
  relay.Started(3, 1);
  relay.Advanced(3, 9);
  relay.Finished();
  relay.MarkEnded();
  relay.WaitStartedOrEnded();
  relay.WaitEnded();
  Recorder shown;
  relay.Attach(&shown);
  EXPECT_EQ(shown.Calls, (std::vector<std::string>{"started 3 1", "advanced 3 9", "finished"}));
}

// A check that ends without starting its engine (an unreadable list) releases its waiter.
TEST(Relay, EndWithoutStartReleasesTheWaiter) {
  Relay relay(true);
  std::thread checker([&] { relay.MarkEnded(); });
  relay.WaitStartedOrEnded();
  relay.WaitEnded();
  checker.join();
  Recorder shown;
  relay.Attach(&shown);
  EXPECT_TRUE(shown.Calls.empty());
}

TEST(WorkerPool, RunsEveryTaskInOrderOnItsThreads) {
  WorkerPool pool;
  pool.EnsureThreads(1);
  std::vector<int> order;
  Relay done(false);
  for (int i = 0; i < 100; ++i) pool.Submit([&order, i] { order.push_back(i); });
  pool.Submit([&done] { done.MarkEnded(); });
  done.WaitEnded();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

}  // namespace
}  // namespace relvet::checksum
