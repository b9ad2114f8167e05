// controller-sim: a simulated iodine-laser controller on a pseudo-terminal.

#include <charconv>
#include <string>

#include "simulators/ControllerSimulator.h"
#include "simulators/SimulatorCommandLine.h"

namespace {

using simulators::CliOption;
using simulators::numberOption;
using simulators::parseNumber;
using simulators::parseUnsigned;

}  // namespace

int main(int argc, char** argv) {
  simulators::ControllerOptions options;
  simulators::SimulatorCommandLine commandLine(
      "controller-sim",
      "Simulated iodine-laser controller: answers requests, keeps written parameters, streams\n"
      "the scope trace, reports temperatures and mirror positions, tunes on Start.");
  commandLine.addInstrumentOptions(options.instrument);
  commandLine.add({"peaks", "MASK",
                   "expected-peaks mask, decimal or 0x hexadecimal (default 0x3FFF: a to n)",
                   [&options](const std::string& value) {
                     unsigned long long mask = 0;
                     bool parsed = false;
                     if (value.size() > 2 && value[0] == '0' && (value[1] | 0x20) == 'x') {
                       const char* last = value.data() + value.size();
                       const auto [end, error] = std::from_chars(value.data() + 2, last, mask, 16);
                       parsed = error == std::errc() && end == last;
                     } else {
                       parsed = parseUnsigned(value, mask);
                     }
                     if (!parsed || mask > 0xFFFF) return false;
                     options.parameters.expectedPeaks = static_cast<std::uint16_t>(mask);
                     return true;
                   }});
  commandLine.add(numberOption("scope-rate", "N", "scope points per simulated second (default 100)",
                               options.scopeRate, 1e-3));
  commandLine.add(
      {"no-scope", "", "start without streaming the scope trace", [&options](const std::string&) {
         options.scope = false;
         return true;
       }});
  commandLine.add(numberOption("report-period", "SECONDS",
                               "time between temperature and mirror reports (default 1)",
                               options.reportPeriod, 1e-3));
  commandLine.add(numberOption("tuning-step", "SECONDS",
                               "time per step of a tuning sequence (default 1)", options.tuningStep,
                               1e-3));
  commandLine.add({"half-automatic-peak", "N",
                   "peak number (1 = a ... 14 = n) half-automatic tuning locks to (default 6)",
                   [&options](const std::string& value) {
                     unsigned long long peak = 0;
                     if (!parseUnsigned(value, peak) || peak < 1 || peak > 14) return false;
                     options.halfAutomaticPeak = static_cast<int>(peak);
                     return true;
                   }});
  commandLine.add(numberOption("cft-temperature", "CELSIUS",
                               "CFT temperature at start; it follows the CFT setting (default "
                               "25.3)",
                               options.cftTemperature, 0.0));
  commandLine.add(numberOption("rt-temperature", "CELSIUS", "RT temperature (default 23.1)",
                               options.rtTemperature, 0.0));
  commandLine.add(simulators::scheduledOption(options.instrument, "unlock-after", "unlock",
                                              "lose the lock at this simulated time"));
  commandLine.setCommandHelp(simulators::ControllerSimulator::commandHelp());
  if (const auto status = commandLine.parse(argc, argv)) return *status;

  simulators::ControllerSimulator controller(options);
  return simulators::runSimulatorProgram(controller, commandLine.verbose());
}
