#include <gtest/gtest.h>

#include <vector>

#include "counterapp/CounterCommandsUnit.h"

namespace {

using counterapp::TFrequencyRange;
using W = counterapp::TRegisterWrite;

TEST(CounterCommandsTest, SequencesBothProgramsSend) {
  EXPECT_EQ(counterapp::kStopSampling, (W{2, 0, 0}));
  EXPECT_EQ(counterapp::StartSampling(), (std::vector<W>{{1, 4, 0}, {2, 0xFF, 0xFF}}));
  struct Case {
    bool external;
    TFrequencyRange range;
    std::uint8_t clock;
    std::uint8_t rangeCode;
  };
  for (const Case& c :
       {Case{false, TFrequencyRange::HF, 1, 0x17}, Case{true, TFrequencyRange::LF, 2, 0x01},
        Case{true, TFrequencyRange::HF, 2, 0x17}}) {
    EXPECT_EQ(counterapp::StartMeasurement(c.external, c.range),
              (std::vector<W>{
                  {7, c.clock, 0}, {3, c.rangeCode, 0}, {4, 1, 0}, {1, 4, 0}, {2, 0xFF, 0xFF}}));
  }
}

TEST(CounterCommandsTest, ReportsNameTheRangeAndClockOfARun) {
  EXPECT_STREQ(counterapp::RangeText(TFrequencyRange::HF), "HF 50MHz - 1GHz");
  EXPECT_STREQ(counterapp::RangeText(TFrequencyRange::LF), "LF 1MHz - 50MHz");
  EXPECT_STREQ(counterapp::ClockText(true), "External");
  EXPECT_STREQ(counterapp::ClockText(false), "Internal");
}

TEST(CounterCommandsTest, WordWritesGoHighByteFirst) {
  EXPECT_EQ(devicelink::WordWrite(2, 0x0001), (W{2, 0x00, 0x01}));
  EXPECT_EQ(devicelink::WordWrite(2, 0xFF00), (W{2, 0xFF, 0x00}));
}

}  // namespace
