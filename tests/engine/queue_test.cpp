#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/queue.hpp"

namespace relvet::engine {
namespace {

using namespace std::chrono_literals;

// Everything the queue hands over until it is closed and drained.
std::vector<int> Drain(BlockingQueue<int>& q) {
  std::vector<int> all, batch;
  while (q.PopAll(batch, 10ms)) {
    all.insert(all.end(), batch.begin(), batch.end());
    batch.clear();
  }
  return all;
}

TEST(BlockingQueue, KeepsOrderAndEndsAfterClose) {
  BlockingQueue<int> q(8);
  for (int i = 0; i < 2; ++i) q.Push(i);
  std::vector<int> first;
  ASSERT_TRUE(q.PopAll(first, 10ms));
  EXPECT_EQ(first, (std::vector<int>{0, 1}));
  for (int i = 2; i < 6; ++i) q.Push(i);
  q.Close();
  EXPECT_EQ(Drain(q), (std::vector<int>{2, 3, 4, 5}));
  std::vector<int> none;
  EXPECT_FALSE(q.PopAll(none, 10ms));
  EXPECT_TRUE(none.empty());
}

TEST(BlockingQueue, FullQueueMakesProducerWait) {
  BlockingQueue<int> q(2);
  std::atomic<int> pushed{0};
  std::thread producer([&] {
    for (int i = 0; i < 5; ++i) {
      q.Push(i);
      ++pushed;
    }
    q.Close();
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pushed.load(), 2);  // the third push waits for room
  const std::vector<int> got = Drain(q);
  producer.join();
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Taking items round after round, into storage handed back empty (exchanged) or still
// holding items (appended), must not lose or repeat any of them.
TEST(BlockingQueue, OrderKeptAcrossRounds) {
  BlockingQueue<int> q(100000);
  int next = 0, expected = 0;
  std::vector<int> out;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 2000; ++i) q.Push(next++);
    ASSERT_TRUE(q.PopAll(out, 10ms));
    if (round % 2 == 1) {
      for (int v : out) ASSERT_EQ(v, expected++);
      out.clear();
    }
  }
  q.Close();
  EXPECT_FALSE(q.PopAll(out, 10ms));
  EXPECT_EQ(static_cast<int>(out.size()), 0);
  EXPECT_EQ(expected, next);
}

// A small queue that is never empty for long, with items passing through by the thousand.
TEST(BlockingQueue, LongRunThroughSmallQueue) {
  BlockingQueue<int> q(3);
  constexpr int kItems = 20000;
  std::thread producer([&] {
    for (int i = 0; i < kItems; ++i) q.Push(i);
    q.Close();
  });
  int expected = 0;
  for (int v : Drain(q)) ASSERT_EQ(v, expected++);
  producer.join();
  EXPECT_EQ(expected, kItems);
}

// PopAll hands over everything queued, in order, whether it was woken by enough items, by
// the time limit or by Close; it reports false only once the queue is closed and empty.
TEST(BlockingQueue, PopAllTakesEverythingQueued) {
  struct Case {
    size_t WakeAt;
    int Items;
    bool Close;
    std::vector<int> Want;
    bool More;
  } cases[] = {
      {4, 4, false, {0, 1, 2, 3}, true},  // woken by the count
      {4, 2, false, {0, 1}, true},        // woken by the time limit
      {4, 2, true, {0, 1}, true},         // woken by Close, items still to hand over
      {4, 0, true, {}, false},            // closed and empty
      {4, 0, false, {}, true},            // nothing yet, still open
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Items << " items, close " << c.Close);
    BlockingQueue<int> q(16, c.WakeAt);
    for (int i = 0; i < c.Items; ++i) q.Push(i);
    if (c.Close) q.Close();
    std::vector<int> out;
    EXPECT_EQ(q.PopAll(out, 10ms), c.More);
    EXPECT_EQ(out, c.Want);
  }
}

TEST(BlockingQueue, PopAllReusesStorageAndAppends) {
  BlockingQueue<int> q(16);
  for (int i = 0; i < 4; ++i) q.Push(i);
  std::vector<int> out;
  ASSERT_TRUE(q.PopAll(out, 10ms));
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3}));
  // The storage handed back is reused; the queue still behaves.
  out.clear();
  q.Push(7);
  ASSERT_TRUE(q.PopAll(out, 10ms));
  EXPECT_EQ(out, (std::vector<int>{7}));
  // Items already in out stay, the new ones follow.
  q.Push(8);
  q.Push(9);
  ASSERT_TRUE(q.PopAll(out, 10ms));
  EXPECT_EQ(out, (std::vector<int>{7, 8, 9}));
}

TEST(BlockingQueue, ManyProducersOneBatchConsumer) {
  constexpr int kProducers = 4, kEach = 2000;
  BlockingQueue<int> q(kProducers * kEach, 64);
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) q.Push(p * kEach + i);
    });
  }
  std::thread closer([&] {
    for (auto& t : producers) t.join();
    q.Close();
  });
  std::vector<int> seen(kProducers * kEach, 0), batch;
  std::vector<int> lastOf(kProducers, -1);
  while (q.PopAll(batch, 5ms)) {
    for (int v : batch) {
      ++seen[static_cast<size_t>(v)];
      // Each producer's items arrive in the order it pushed them.
      EXPECT_GT(v, lastOf[static_cast<size_t>(v / kEach)]);
      lastOf[static_cast<size_t>(v / kEach)] = v;
    }
    batch.clear();
  }
  closer.join();
  for (int s : seen) ASSERT_EQ(s, 1);
}

}  // namespace
}  // namespace relvet::engine
