#pragma once

// Recovery of the measurement in progress: while it runs, its samples go to a recovery file
// in the sample-file format (written out at least once a second) in the program's state
// folder, so that a crash, a kill or a power cut loses at most the last second of it. The file
// is removed once the measurement is saved, and when the user discards it at Close; a
// measurement discarded unsaved for a new Start, an Open or a Merge keeps it (the newest few
// are kept). Recovery files are ordinary sample files.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/RecoveryJournal.h"

namespace kelvorn {

class TSampleRecovery {
 public:
  // Told once when recovery stops working; the measurement goes on in memory.
  using TWarningSink = std::function<void(const std::string& text)>;

  using TClock = std::function<std::chrono::steady_clock::time_point()>;
  // Samples wait at most this long before they are handed over to be written out.
  static constexpr std::chrono::milliseconds kWriteOutInterval{500};

  // `folder` empty: no recovery at all. `now`: the clock of the write-out interval (the steady
  // clock when empty).
  TSampleRecovery(const std::string& folder, TWarningSink onWarning, TClock now = {});
  ~TSampleRecovery();
  TSampleRecovery(const TSampleRecovery&) = delete;
  TSampleRecovery& operator=(const TSampleRecovery&) = delete;

  // Marks this session as running; true when the previous one ended without a clean exit.
  bool SessionStart();
  // A clean exit: the measurement's file is finished and kept.
  void SessionEnd();
  // The newest recovery file, for the offer after an unclean exit.
  std::optional<std::string> NewestFile() const;

  void MeasurementStarted(double wavelength, std::int64_t measurementTime);
  void SampleAdded(double sample);
  // From a periodic timer: hands what waits over to be written out when the half second is up
  // (the writing and the synchronisation to the disk run off the caller's thread).
  void Tick();
  // Waits until everything handed over is on the disk.
  void WaitUntilWritten();
  // The run ended; its file is complete (removed when it holds no sample).
  void MeasurementStopped();
  // The measurement on screen was replaced (a file was opened): its file stays.
  void MeasurementDiscarded();
  // The measurement on screen came from this recovery file: saving it removes the file.
  void RecoveredFileOpened(const std::string& path);
  // The measurement on screen was saved: its recovery file is removed.
  void MeasurementSaved();
  // The user chose to discard the measurement on screen: nothing of it is left to recover.
  void DiscardedByUser() { MeasurementSaved(); }

  const std::string& FileName() const;

 private:
  std::unique_ptr<platform::RecoveryJournal> FJournal;
  std::string FRecoveredFile;
  std::int64_t FSamplesWritten = 0;
  bool FJournalIsMeasurement = false;  // the journal's file holds the measurement on screen
};

}  // namespace kelvorn
