#include "counterapp/CounterCommandsUnit.h"

namespace counterapp {

namespace protocol = devicelink::counter_protocol;

const char* RangeText(TFrequencyRange range) {
  return range == TFrequencyRange::LF ? "LF 1MHz - 50MHz" : "HF 50MHz - 1GHz";
}

const char* ClockText(bool external) { return external ? "External" : "Internal"; }

std::vector<TRegisterWrite> StartSampling() {
  return {{protocol::kSamplingRegister, protocol::kSamplingTenPerSecond, 0},
          devicelink::WordWrite(protocol::kRunRegister, protocol::kRunStart)};
}

std::vector<TRegisterWrite> StartMeasurement(bool useExternalClock, TFrequencyRange range) {
  const std::uint8_t clock = useExternalClock ? protocol::kClockExternal : protocol::kClockInternal;
  const std::uint8_t rangeCode =
      range == TFrequencyRange::HF ? protocol::kRangeHigh : protocol::kRangeLow;
  std::vector<TRegisterWrite> writes{{protocol::kClockRegister, clock, 0},
                                     {protocol::kRangeRegister, rangeCode, 0},
                                     {protocol::kRegister4, 1, 0}};
  for (const TRegisterWrite& write : StartSampling()) writes.push_back(write);
  return writes;
}

}  // namespace counterapp
