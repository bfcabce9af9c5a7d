// A check that ran ahead of its turn shows, once attached, where it stands, then follows.
#include "engine/relay.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/pool.hpp"

namespace relvet::engine {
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
  void Reading(const ReadCounters& counters) override {
    Calls.push_back("read " + std::to_string(counters.Read.load()));
  }
  std::vector<std::string> Calls;
};

// A relay as a check's thread leaves it once a view is offered: the engine's schedule counts
// the reads into the relay.
ReadCounters& OfferView(Relay& relay) {
  relay.Offer(std::make_unique<NoProgress>());
  return *relay.ForEngine().Counters;
}

TEST(Relay, AttachedLateCatchesUpInOneStepThenFollows) {
  Relay relay;
  ReadCounters& counters = OfferView(relay);
  relay.Started(10, 2);
  relay.Advanced(1, 100);
  relay.Advanced(2, 50);
  counters.AddRead(170);
  relay.Reading(counters);  // nobody looks yet
  Recorder shown;
  relay.Attach(&shown);
  relay.Advanced(3, 25);
  counters.AddRead(25);
  relay.Reading(counters);
  relay.Finished();
  relay.Attach(nullptr);
  relay.Advanced(4, 1);  // after detaching nothing more arrives
  EXPECT_EQ(shown.Calls, (std::vector<std::string>{"started 10 2", "advanced 2 150", "read 170",
                                                   "advanced 3 25", "read 195", "finished"}));
}

// What the check's thread hands over reaches the main thread through the relay alone: the
// offered view once the engine has started, the failure once the check has ended. Reads are
// counted only for a run that offered a view.
TEST(Relay, HandsOverTheViewAndTheFailure) {
  for (const bool offered : {false, true}) {
    SCOPED_TRACE(offered ? "view offered" : "no view");
    Relay relay(true);
    std::thread check([&] {
      if (offered) relay.Offer(std::make_unique<Recorder>());
      const Schedule schedule = relay.ForEngine();
      EXPECT_EQ(schedule.Counters != nullptr, offered);
      EXPECT_TRUE(schedule.OthersRunBeside);
      relay.Started(1, 1);
      relay.MarkEnded("disk on fire");
    });
    std::unique_ptr<ProgressObserver> view = relay.TakeView();
    EXPECT_EQ(view != nullptr, offered);
    EXPECT_EQ(relay.WaitEnded(), "disk on fire");
    check.join();
  }
}

TEST(Relay, AttachedAfterTheEndShowsTheWholeRun) {
  Relay relay;
  OfferView(relay).AddRead(9);
  relay.Started(3, 1);
  relay.Advanced(3, 9);
  relay.Finished();
  relay.MarkEnded();
  EXPECT_TRUE(relay.TakeView() != nullptr);
  EXPECT_EQ(relay.WaitEnded(), std::nullopt);
  Recorder shown;
  relay.Attach(&shown);
  EXPECT_EQ(shown.Calls,
            (std::vector<std::string>{"started 3 1", "advanced 3 9", "read 9", "finished"}));
}

// A check that ends without starting its engine (an unreadable list) releases its waiter.
TEST(Relay, EndWithoutStartReleasesTheWaiter) {
  Relay relay;
  std::thread checker([&] { relay.MarkEnded(); });
  EXPECT_TRUE(relay.TakeView() == nullptr);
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
  Relay done;
  for (int i = 0; i < 100; ++i) pool.Submit([&order, i] { order.push_back(i); });
  pool.Submit([&done] { done.MarkEnded(); });
  done.WaitEnded();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

}  // namespace
}  // namespace relvet::engine
