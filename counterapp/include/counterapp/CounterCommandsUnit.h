#pragma once

// Command sequences that both counter programs send alike. Each program keeps the sequences in
// which they differ (what follows a connect, what follows a completed run) with itself.

#include <vector>

#include "devicelink/CounterRegisterUnit.h"

namespace counterapp {

using devicelink::TRegisterWrite;

enum class TFrequencyRange { HF = 0, LF = 1 };  // item index of the "Frequency" choice

// The range as the reports name it: "HF 50MHz - 1GHz" or "LF 1MHz - 50MHz".
const char* RangeText(TFrequencyRange range);
// The reference clock as the reports name it: "External" or "Internal".
const char* ClockText(bool external);

// Run control 0x0000: the counter stops sampling.
inline constexpr TRegisterWrite kStopSampling = devicelink::WordWrite(
    devicelink::counter_protocol::kRunRegister, devicelink::counter_protocol::kRunStop);

// Ten samples per second from now on: sampling selector 4, then run control 0xFFFF.
std::vector<TRegisterWrite> StartSampling();

// The start of a measurement: reference clock, frequency range, register 4, then
// StartSampling. The counter is told to use the external clock only when one was reported and
// "External" is chosen.
std::vector<TRegisterWrite> StartMeasurement(bool useExternalClock, TFrequencyRange range);

}  // namespace counterapp
