#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devicelink/ControllerProtocolUnit.h"
#include "simulators/InstrumentSimulator.h"
#include "simulators/SeededRandom.h"

namespace simulators {

// The loop parameters the controller keeps (they survive an unplug).
struct ControllerParameters {
  std::uint16_t phase = 180;       // 0 to 360
  std::uint16_t delay = 40;        // 0 to 100
  std::uint16_t pathGain = 1000;   // 0 to 2000
  std::uint16_t cftSetting = 253;  // tenths of a degree Celsius
  std::uint16_t p = 10;
  std::uint16_t i = 20;
  std::uint16_t d = 30;
  std::uint16_t pidGain = 200;           // 0 to 255
  std::int8_t setPoint = 0;              // -20 to 20
  std::uint16_t expectedPeaks = 0x3FFF;  // bit 0 = "a" ... bit 13 = "n"
  std::uint16_t scopeScale = 3;          // 1 = "1x" ... 6 = "32x"

  bool operator==(const ControllerParameters&) const = default;
};

struct ControllerOptions {
  InstrumentOptions instrument = InstrumentOptions::named("QMTW");
  ControllerParameters parameters;
  double scopeRate = 100.0;      // scope points per simulated second
  double reportPeriod = 1.0;     // simulated seconds between temperature and mirror reports
  double cftTemperature = 25.3;  // degrees Celsius at start; follows the CFT setting
  double rtTemperature = 23.1;   // degrees Celsius
  double tuningStep = 1.0;       // simulated seconds per step of a tuning sequence
  int halfAutomaticPeak = 6;     // peak number (1 = "a") that half-automatic tuning locks to
  std::uint16_t revision = 1;    // word of message 73, the answer to request 75
  bool scope = true;             // stream the scope trace
  bool recordMessages = false;   // keep a record of every message sent (see messages())
};

// One message as it left the controller.
struct SentMessage {
  std::uint8_t code = 0;
  std::uint8_t b2 = 0;
  std::uint8_t b3 = 0;
  double time = 0.0;         // simulated time
  bool checkSpoilt = false;  // sent with a wrong check byte on purpose
  bool bytesLost = false;    // a byte of the frame was lost on the line
  bool dropped = false;      // the line's buffer was full: the frame was never sent
};

// One frame received from the program with a right check byte.
struct ReceivedCommand {
  std::uint8_t code = 0;
  std::uint8_t b2 = 0;
  std::uint8_t b3 = 0;
  double time = 0.0;  // simulated time of arrival
};

// The simulated controller of the iodine-stabilised laser ("QMTW").
//
// It answers every request with its message (16-bit words low byte first), keeps the written
// parameters (16-bit values arrive high byte first, 8-bit ones in the second value byte),
// streams the scope trace, reports both temperatures and both mirror positions once a
// simulated second, and tunes on Start:
//   automatic (34, peak N):  7 "prepare", 1 "start", 2 "lock try", 3 "locked", then event 1
//                            with N; a peak outside the expected span ends in 10 "error"
//                            and event 3;
//   half-automatic (35):     7, 1, then 11 "wait" until Lock (36): 2, 3, event 1;
//   Lock (36) when not locked and not tuning: 2, 3, event 1 with the last peak.
// 32 abandons a sequence under way. Frames with a wrong check byte are ignored and counted.
// After an unplug the controller comes back in state 0 ("after reset") with its parameters.
//
// Instrument commands, besides the common ones:
//   unlock              lose the lock (state 4 and event 3)
//   fail-tuning         the next tuning (automatic, or half-automatic at Lock) ends in 10
//                       "error" and event 3 instead of the lock
//   peaks MASK          expected-peaks mask (decimal or 0x hexadecimal)
//   scope on|off        stream the scope trace or not
class ControllerSimulator final : public InstrumentSimulator {
 public:
  explicit ControllerSimulator(ControllerOptions options = {});
  ~ControllerSimulator() override;

  ControllerParameters parameters() const;
  std::vector<ReceivedCommand> commands() const;
  // Every message sent (and every one the full line had no room for), with recordMessages.
  std::vector<SentMessage> messages() const;
  std::uint64_t checkErrors() const;
  std::uint8_t tuningState() const;

  void loseLock();

  static std::array<std::uint8_t, 5> messageFrame(std::uint8_t code, std::uint8_t b2,
                                                  std::uint8_t b3);
  static std::string commandHelp();

 protected:
  void onPlugged() override;
  void onUnplugged() override;
  void onReceived(const std::uint8_t* data, std::size_t size) override;
  bool onCommand(const std::vector<std::string>& words) override;

 private:
  void handleCommand(std::uint8_t code, std::uint8_t b2, std::uint8_t b3);
  void runCommandUnlock();
  void sendMessage(std::uint8_t code, std::uint8_t b2, std::uint8_t b3);
  void sendWord(std::uint8_t code, std::uint16_t word);
  void setState(std::uint8_t state);
  void runSteps(std::vector<std::function<void()>> steps);
  void failTuning(std::vector<std::function<void()>> stepsBefore);
  void tuneAutomatic(int peak);
  void tuneHalfAutomatic();
  void lock();
  void reachLock(int peak);
  bool peakExpected(int peak) const;
  void sendScopePoint();
  void sendReports(double time);

  ControllerOptions options_;
  SeededRandom scopeRandom_;
  SeededRandom reportRandom_;

  // Loop thread only.
  std::vector<std::uint8_t> received_;
  EventLoop::TimerId scopeTimer_ = 0;
  EventLoop::TimerId reportTimer_ = 0;
  std::uint64_t generation_ = 0;  // tells steps of an abandoned sequence to do nothing
  int sweepPoint_ = 0;
  int targetPeak_;
  double tuningMirror_ = 50.0;
  double cftTemperature_;
  double lastReport_ = 0.0;
  bool scope_;
  bool failNextTuning_ = false;

  mutable std::mutex recordMutex_;
  ControllerParameters parameters_;
  std::vector<ReceivedCommand> commands_;
  std::vector<SentMessage> messages_;
  std::uint64_t checkErrors_ = 0;
  std::uint8_t state_ = devicelink::tuning_states::kAfterReset;
};

}  // namespace simulators
