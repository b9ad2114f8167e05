#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <numeric>

#include "SlaveTerminal.h"
#include "simulators/ControlChannel.h"
#include "simulators/EventLoop.h"
#include "simulators/FaultInjector.h"
#include "simulators/IodineScopeTrace.h"
#include "simulators/SeededRandom.h"

namespace simulators_test {
namespace {

using simulators::ControlChannel;
using simulators::EventLoop;
using simulators::FaultInjector;
using simulators::FaultSettings;
using simulators::IodineScopeTrace;
using simulators::SeededRandom;
using simulators::SimulatedClock;

struct DropCase {
  unsigned every;
  double probability;
  std::vector<std::uint8_t> kept;  // of the bytes 0 to 9
};

TEST(FaultInjectorTest, LosesTheSelectedBytes) {
  const std::vector<DropCase> cases{
      {0, 0.0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {3, 0.0, {0, 1, 3, 4, 6, 7, 9}},
      {1, 0.0, {}},
      {0, 1.0, {}},
  };
  for (const auto& c : cases) {
    FaultInjector faults(FaultSettings{0, c.every, c.probability}, 1);
    std::vector<std::uint8_t> bytes(10);
    std::iota(bytes.begin(), bytes.end(), 0);
    EXPECT_EQ(faults.loseBytes(bytes), 10 - c.kept.size()) << c.every << " " << c.probability;
    EXPECT_EQ(bytes, c.kept) << c.every << " " << c.probability;
  }
}

TEST(FaultInjectorTest, CountsBytesAcrossFramesAndFromEachChange) {
  FaultInjector faults(FaultSettings{0, 4, 0.0}, 1);
  std::vector<std::uint8_t> first{0, 1, 2, 3, 4};
  std::vector<std::uint8_t> second{5, 6, 7, 8, 9};
  faults.loseBytes(first);
  faults.loseBytes(second);
  EXPECT_EQ(first, (std::vector<std::uint8_t>{0, 1, 2, 4}));
  EXPECT_EQ(second, (std::vector<std::uint8_t>{5, 6, 8, 9}));

  faults.setDropEvery(2);  // counts again from here
  std::vector<std::uint8_t> third{10, 11, 12};
  faults.loseBytes(third);
  EXPECT_EQ(third, (std::vector<std::uint8_t>{10, 12}));
}

TEST(FaultInjectorTest, SpoilsEveryKthCheckedFrameCountingFromEachChange) {
  FaultInjector faults(FaultSettings{3, 0, 0.0}, 1);
  std::vector<bool> picked;
  for (int i = 0; i < 7; ++i) picked.push_back(faults.nextCheckedFrameCorrupted());
  EXPECT_EQ(picked, (std::vector<bool>{false, false, true, false, false, true, false}));

  faults.setCorruptEvery(2);
  EXPECT_FALSE(faults.nextCheckedFrameCorrupted());
  EXPECT_TRUE(faults.nextCheckedFrameCorrupted());
  faults.setCorruptEvery(0);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(faults.nextCheckedFrameCorrupted());
}

TEST(SeededRandomTest, SameSeedAndStreamRepeatOthersDiffer) {
  auto draw = [](std::uint64_t seed, std::uint64_t stream) {
    SeededRandom random(seed, stream);
    std::vector<double> values;
    for (int i = 0; i < 20; ++i) values.push_back(random.normal(0.0, 1.0));
    return values;
  };
  EXPECT_EQ(draw(42, 1), draw(42, 1));
  EXPECT_NE(draw(42, 1), draw(43, 1));
  EXPECT_NE(draw(42, 1), draw(42, 2));
}

TEST(IodineScopeTraceTest, ScopeByteIsNinetyEightMinusTheLimitedValue) {
  const std::vector<std::pair<double, std::uint8_t>> cases{{0.0, 98},     {96.0, 2},  {-96.0, 194},
                                                           {98.0, 0},     {250.0, 0}, {-157.0, 255},
                                                           {-400.0, 255}, {10.4, 88}};
  for (const auto& [value, byte] : cases) {
    EXPECT_EQ(IodineScopeTrace::scopeByte(value), byte) << value;
  }
}

TEST(IodineScopeTraceTest, EveryComponentShowsALineAndTheBackgroundIsFlat) {
  for (int component = 0; component < IodineScopeTrace::kComponents; ++component) {
    const int centre = IodineScopeTrace::pointOfComponent(component);
    double low = 0.0;
    double high = 0.0;
    for (int point = centre - 4; point <= centre + 4; ++point) {
      low = std::min(low, IodineScopeTrace::signalAt(point, 1));
      high = std::max(high, IodineScopeTrace::signalAt(point, 1));
    }
    EXPECT_GT(high - low, 6.0) << "component " << component;
  }
  const int between = 500;  // about 65 MHz below "f", far from every component
  EXPECT_LT(std::abs(IodineScopeTrace::signalAt(between, 1)), 0.5);

  const int point = IodineScopeTrace::pointOfComponent(5) + 1;
  EXPECT_DOUBLE_EQ(IodineScopeTrace::signalAt(point, 4),
                   8.0 * IodineScopeTrace::signalAt(point, 1));
}

TEST(EventLoopTest, LateTimersFireOncePerPeriodWithTheirScheduledTimes) {
  SimulatedClock clock(2000.0);  // a period of 0.01 simulated seconds is 5 microseconds
  clock.start();
  EventLoop loop(clock);
  std::mutex mutex;
  std::vector<double> times;
  loop.post([&] {
    loop.every(
        0.01,
        [&](double time) {
          std::lock_guard lock(mutex);
          times.push_back(time);
        },
        0.01);
  });
  loop.start();
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return times.size() >= 200;
  }));
  bool ranOnLoopThread = false;
  loop.invoke([&] { ranOnLoopThread = loop.inLoopThread(); });
  EXPECT_TRUE(ranOnLoopThread);
  loop.stop();
  loop.join();
  EXPECT_TRUE(loop.finished());

  for (std::size_t k = 1; k < times.size(); ++k) {
    ASSERT_NEAR(times[k] - times[k - 1], 0.01, 1e-9) << k;
  }
  bool ranAfterEnd = false;
  loop.invoke([&] { ranAfterEnd = true; });
  EXPECT_TRUE(ranAfterEnd);
}

class ControlChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.start();
    ASSERT_FALSE(folder_.path().empty());
  }

  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  ControlChannel::LineHandler collector() {
    return [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    };
  }

  TemporaryRegistry folder_;
  SimulatedClock clock_{1.0};
  EventLoop loop_{clock_};
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST_F(ControlChannelTest, CreatesANamedPipeReadsItsLinesAndRemovesIt) {
  const auto path = folder_.path() / "control";
  ControlChannel channel(loop_, clock_);
  ASSERT_TRUE(channel.open(path, collector())) << channel.errorText();
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  loop_.start();

  {
    std::ofstream pipe(path);
    pipe << "unplug\n# a comment\n\n  corrupt 3 \r\n";
  }
  {
    std::ofstream pipe(path);  // a second writer after the first closed
    pipe << "quit\n";
  }
  ASSERT_TRUE(eventually([&] { return lines().size() >= 3; }));
  EXPECT_EQ(lines(), (std::vector<std::string>{"unplug", "corrupt 3", "quit"}));

  loop_.invoke([&] { channel.close(); });
  EXPECT_FALSE(std::filesystem::exists(path));
  loop_.stop();
  loop_.join();
}

TEST_F(ControlChannelTest, WatchesARegularFileForAppendedLinesOnly) {
  const auto path = folder_.path() / "control.txt";
  { std::ofstream(path) << "quit\n"; }  // there before the start: not a command
  ControlChannel channel(loop_, clock_);
  ASSERT_TRUE(channel.open(path, collector())) << channel.errorText();
  loop_.start();

  { std::ofstream(path, std::ios::app) << "extclock off\nstatus "; }
  ASSERT_TRUE(eventually([&] { return lines().size() >= 1; }));
  { std::ofstream(path, std::ios::app) << "off\n"; }
  ASSERT_TRUE(eventually([&] { return lines().size() >= 2; }));
  EXPECT_EQ(lines(), (std::vector<std::string>{"extclock off", "status off"}));

  loop_.invoke([&] { channel.close(); });
  EXPECT_TRUE(std::filesystem::exists(path));  // a file given by the user stays
  loop_.stop();
  loop_.join();
}

}  // namespace
}  // namespace simulators_test
