#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "devicelink/ScopeSampleBatchUnit.h"

using devicelink::TScopeSampleBatch;
using namespace std::chrono_literals;

namespace {

const std::atomic<bool> kNoStop{false};

void AddRange(TScopeSampleBatch& batch, int from, int to) {
  for (int value = from; value < to; ++value) batch.Add(value, kNoStop);
}

// Whether `condition` came true within a generous deadline (it only guards against a hang).
template <typename Condition>
bool CameTrue(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

}  // namespace

TEST(ScopeSampleBatch, AMessageTakesExactlyTheSamplesBeforeIt) {
  TScopeSampleBatch batch;
  AddRange(batch, 0, 3);
  const std::uint64_t mirror = batch.Added();  // a message after the third sample
  AddRange(batch, 3, 5);
  std::vector<int> values;
  ASSERT_TRUE(batch.Take(mirror, values));
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(batch.Take(mirror, values)) << "taken once";
  EXPECT_TRUE(values.empty());
  ASSERT_TRUE(batch.TakeHandOver(batch.Added(), values));
  EXPECT_EQ(values, (std::vector<int>{3, 4}));
  EXPECT_EQ(batch.Added(), 5u);
  EXPECT_EQ(batch.Pending(), 0u);
  // A message whose samples a hand-over already took finds nothing more to take.
  EXPECT_FALSE(batch.Take(5, values));
}

// A message read after a hand-over was posted comes after that hand-over's samples and before
// the samples read after it.
TEST(ScopeSampleBatch, AHandOverTakesOnlyTheSamplesAddedBeforeItWasPosted) {
  TScopeSampleBatch batch;
  AddRange(batch, 0, 2);
  const auto t0 = TScopeSampleBatch::Clock::time_point{} + 1h;
  ASSERT_TRUE(batch.HandOverDue(t0));
  const std::uint64_t handOver = batch.Added();
  AddRange(batch, 2, 3);
  const std::uint64_t mirror = batch.Added();
  AddRange(batch, 3, 4);
  std::vector<int> values;
  ASSERT_TRUE(batch.TakeHandOver(handOver, values));
  EXPECT_EQ(values, (std::vector<int>{0, 1}));
  ASSERT_TRUE(batch.Take(mirror, values));
  EXPECT_EQ(values, (std::vector<int>{2}));
  EXPECT_EQ(batch.Pending(), 1u);
  EXPECT_TRUE(batch.HandOverDue(t0 + 1s)) << "the hand-over taken allows the next";
}

TEST(ScopeSampleBatch, HandOversAreAtMostSixtyASecondAndOneAtATime) {
  TScopeSampleBatch batch;
  const auto t0 = TScopeSampleBatch::Clock::time_point{} + 1h;
  EXPECT_FALSE(batch.HandOverDue(t0)) << "nothing pending";
  AddRange(batch, 0, 1);
  EXPECT_TRUE(batch.HandOverDue(t0)) << "the first samples go at once";
  AddRange(batch, 1, 2);
  EXPECT_FALSE(batch.HandOverDue(t0 + 1s)) << "one is posted and not taken yet";
  std::vector<int> values;
  ASSERT_TRUE(batch.TakeHandOver(batch.Added(), values));
  AddRange(batch, 2, 3);
  EXPECT_FALSE(batch.HandOverDue(t0 + 16ms));
  EXPECT_TRUE(batch.HandOverDue(t0 + 17ms));
  ASSERT_TRUE(batch.TakeHandOver(batch.Added(), values));
  EXPECT_EQ(values, (std::vector<int>{2}));
  // Samples a message took leave nothing for the hand-over, which then allows the next one.
  AddRange(batch, 3, 4);
  EXPECT_TRUE(batch.HandOverDue(t0 + 40ms));
  EXPECT_TRUE(batch.Take(batch.Added(), values));
  EXPECT_FALSE(batch.TakeHandOver(batch.Added(), values));
  AddRange(batch, 4, 5);
  EXPECT_TRUE(batch.HandOverDue(t0 + 60ms));
}

// A window that does not take its samples makes the reader wait instead of the batch growing;
// the reader, which cannot reach its next poll, posts the hand-over itself. A stop request ends
// the wait.
TEST(ScopeSampleBatch, PendingSamplesAreBounded) {
  TScopeSampleBatch batch;
  AddRange(batch, 0, static_cast<int>(TScopeSampleBatch::kMaxPending));
  std::atomic<bool> stop{false};
  std::atomic<bool> added{false};
  std::atomic<int> posted{0};
  std::thread reader([&] {
    batch.Add(-1, stop, [&] { ++posted; });
    added = true;
  });
  // The reader posts its hand-over and waits: nothing is added until a take.
  EXPECT_TRUE(CameTrue([&] { return posted.load() >= 1; }));
  EXPECT_FALSE(added.load());
  EXPECT_EQ(posted.load(), 1) << "one hand-over, however long the wait";
  EXPECT_EQ(batch.Pending(), TScopeSampleBatch::kMaxPending);
  std::vector<int> values;
  ASSERT_TRUE(batch.Take(10, values));
  reader.join();
  EXPECT_EQ(batch.Pending(), TScopeSampleBatch::kMaxPending - 9);

  // Full again, with a hand-over already on its way: no second one; the stop ends the wait.
  AddRange(batch, 0, 9);
  ASSERT_EQ(batch.Pending(), TScopeSampleBatch::kMaxPending);
  std::atomic<bool> adding{false};
  std::thread stopped([&] {
    adding = true;
    batch.Add(-2, stop, [&] { ++posted; });
  });
  EXPECT_TRUE(CameTrue([&] { return adding.load(); }));
  stop = true;
  stopped.join();
  EXPECT_EQ(posted.load(), 1);
  EXPECT_EQ(batch.Added(), TScopeSampleBatch::kMaxPending + 11);
}
