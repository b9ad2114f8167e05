#pragma once

// kelvorn's enabled controls as one value, for the state tables of the window and of its logic.

#include <ostream>

namespace kelvorn_app_test {

// Enabled flags in the order of the state table: Start, Stop, Connect, Disconnect, clock,
// range, time, wavelength, Open, and Save/Merge/Report together.
struct Enabled {
  bool start, stop, connect, disconnect, clock, range, time, wavelength, open, saveMergeReport;
  bool operator==(const Enabled&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Enabled& e) {
  return out << "start=" << e.start << " stop=" << e.stop << " connect=" << e.connect
             << " disconnect=" << e.disconnect << " clock=" << e.clock << " range=" << e.range
             << " time=" << e.time << " wavelength=" << e.wavelength << " open=" << e.open
             << " saveMergeReport=" << e.saveMergeReport;
}

// The states both tables pass through.
namespace enabled_states {

//                                  start  stop   conn   disc   clock  range  time   wave   open smr
constexpr Enabled kNotConnected{false, false, false, false, false, true, true, true, true, false};
constexpr Enabled kFoundNotConn{false, false, true, false, false, true, true, true, true, false};
constexpr Enabled kIdle{true, false, false, true, false, true, true, true, true, false};
constexpr Enabled kIdleWithClock{true, false, false, true, true, true, true, true, true, false};
constexpr Enabled kMeasuring{false, true, false, true, false, false, false, false, false, false};
constexpr Enabled kIdleWithResult{true, false, false, true, true, true, true, true, true, true};
constexpr Enabled kLostWithResult{false, false, false, false, false, true, true, true, true, true};

}  // namespace enabled_states

}  // namespace kelvorn_app_test
