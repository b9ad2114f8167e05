#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "counterapp/CounterControlUnit.h"
#include "counterapp/CounterEnablingUnit.h"
#include "counterapp/CounterRecoveryUnit.h"
#include "counterapp/UnsavedWorkUnit.h"
#include "devicelink/ConnectionUnit.h"
#include "devicelink/CounterProtocolUnit.h"
#include "kelvorn/DisplayAverageUnit.h"
#include "kelvorn/KelvornSettingsUnit.h"
#include "kelvorn/MeasurementFileUnit.h"
#include "kelvorn/SampleFileUnit.h"
#include "kelvorn/SampleRecoveryUnit.h"
#include "kelvorn/StatisticsUnit.h"
#include "platform/ServicePasswordUnit.h"
#include "platform/UiThreadPoster.h"

namespace kelvorn {

inline constexpr const char* kProgramCaption = "Kelvorn v.2.2.8";

// Controls and actions whose enabling the measurement control decides.
enum class TControl : int {
  Connect,
  Disconnect,
  Start,
  Stop,
  ClockGroup,       // "Reference clock"
  FreqGroup,        // "Frequency"
  MeasurementTime,  // the measurement-time field
  Wavelength,       // the nominal wavelength/frequency field
  OpenAction,
  SaveAction,
  MergeAction,
  ReportAction,
};
inline constexpr int kControlCount = 12;

using TTimer = counterapp::TCounterTimer;

using counterapp::TMessageIcon;

// How kelvorn takes sample frames: the CRC is checked; the reader waits for room in the queue
// (it stays stoppable), and the window takes only what is there.
inline constexpr devicelink::TSampleRules kKelvornSampleRules{true, std::nullopt, std::nullopt};
// What kelvorn sends right after connecting: sampling selector 3, run control 0x0001.
std::vector<counterapp::TRegisterWrite> KelvornConnectedCommands();

// Texts of the three result grids, top row first (rows fill from the top: 100ms, 1s, ...).
struct TResultRows {
  std::vector<std::string> Variance;
  std::vector<std::string> MeanFreq;
  std::vector<std::string> StdDeviation;
};

// (averaging time in s, relative Allan deviation) of one chart point.
using TChartPoint = std::pair<double, double>;

// The five lists of the report: period labels, mean frequencies, Allan values, standard
// deviations, and an empty fifth list; one entry per table row.
using TReportLists = std::array<std::vector<std::string>, 5>;

// The rows of the results table, in the grids' formats: for each of the factors 1, 10, 100,
// 1000 and 10000 that has at least 2 block averages.
TReportLists BuildReportLists(const TMeasurementStatistics& statistics, char decimalSeparator);
// Grid texts of the last computed results (same rows as the report).
TResultRows BuildResultRows(const TMeasurementStatistics& statistics, char decimalSeparator);
// Chart points of the last computed results: every factor with more than 2 block averages.
std::vector<TChartPoint> BuildChartPoints(const TMeasurementStatistics& statistics);

// How the measurement on screen was made, for the report; "--" where it is not known (a
// measurement opened from a file or merged).
struct TMeasurementRunInfo {
  std::string Started = "--";  // local date and time of Start
  std::string Range = "--";    // "HF 50MHz - 1GHz" or "LF 1MHz - 50MHz"
  std::string Clock = "--";    // the clock the counter was told to use
};

// What the measurement control needs of the main window: its controls' values, their enabling,
// the read-outs, the timers and the dialogs. Implemented by TMainForm; tests may implement it.
class TMainFormView : public counterapp::TCounterProgramView<TControl> {
 public:
  // Sets the choice without running its click handler.
  virtual int AllanItemIndex() const = 0;
  virtual void SetAllanItemIndex(int index) = 0;
  // The nominal value field: its value as the field holds it (rounded to its decimals).
  virtual double WavelengthEditValue() const = 0;
  virtual void SetWavelengthEdit(double value, int decimals) = 0;
  virtual bool SameClassChecked() const = 0;
  virtual void SetSameClassChecked(bool checked) = 0;
  virtual int DisplayAvgItemIndex() const = 0;

  virtual void SetCRCErrorCount(const std::string& text) = 0;
  // Replaces the grids, the chart series and the measurement-time label.
  virtual void ShowResults(const TResultRows& rows, const std::vector<TChartPoint>& points,
                           const std::string& timeText) = 0;
  // Empties the grids and the chart series and sets the measurement-time label.
  virtual void ClearResults(const std::string& timeText) = 0;

  // Runs work off the user-interface thread behind a progress dialog with Cancel; the window
  // stays responsive. work reports its share done and stops once the report answers false.
  virtual void RunWithProgress(const std::string& label,
                               const std::function<void(const TLoadProgress&)>& work) = 0;
  // Runs the report (header dialog and preview) on the lists; `headerEntries` are appended to
  // the kept report header after the header dialog.
  virtual void RunReport(const TReportLists& lists, const std::vector<std::string>& headerEntries,
                         const TMeasurementRunInfo& runInfo) = 0;
};

struct TMainFormLogicOptions {
  devicelink::TConnection::PhyLayerFactory phyLayerFactory;
  std::string settingsPath;
  char decimalSeparator = '.';  // numbers on screen
  // Where the measurement in progress is kept for recovery; empty: nowhere.
  std::string recoveryFolder;
};

// The counter program's measurement control, live display, sample files and settings, without
// any widget: the handlers of the main window, named after its controls and events. The
// connection, the watchdog and the read-outs shared with stavrik are the counter control's
// (counterapp); this class tells it what kelvorn does differently. Everything runs on the
// user-interface thread.
class TMainFormLogic final : private counterapp::TCounterEnabling<TControl, kControlCount> {
 public:
  static constexpr const char* kDataFilter = "Data files(*.dat)|*.dat";
  static constexpr const char* kChartDataFilter = "Text files(*.txt)|*.txt";

  TMainFormLogic(TMainFormView& view, platform::UiThreadPoster& poster,
                 TMainFormLogicOptions options);
  ~TMainFormLogic() override;
  TMainFormLogic(const TMainFormLogic&) = delete;
  TMainFormLogic& operator=(const TMainFormLogic&) = delete;

  // Start-up: enabling at start, settings, first device search.
  void FormCreate();
  // The window is shown.
  void MainTabSheetShow();
  // Once the window is up: after a session that ended without a clean exit, says so and
  // offers to open the newest recovery file.
  void OfferRecovery();
  // Before the window closes: asks whether to save a measurement that is in no saved file (also
  // during a run); false when the window stays open (Cancel, or a save that did not happen).
  bool FormCloseQuery();
  // Closing: timers off, reader ended, connection closed, a pause of 100 ms, settings written;
  // after Discard at the close, the measurement's recovery file is removed. Runs once; later
  // calls do nothing.
  void FormDestroy();

  // Measurement control.
  void SearchDevicesButtonClick();
  void ConnectButtonClick();
  void DisconnectButtonClick();
  void StartButtonClick();
  void StopButtonClick();
  void ConnectionWatchDogTimerTimer();
  void RefreshDataTimerTimer();
  void HandleConnectionLost();
  // The window came back from minimised or maximised.
  void WindowRestored();

  // From the reader thread (posted).
  void UpdatePowerAndClock(devicelink::Cardinal Power,
                           devicelink::Cardinal ExternalClockAvailability);
  void UpdateData() override;
  void CRCErrorNotice() override;

  // Live display.
  void DisplayTimerTimer();
  void ResetDisplayAveraging();
  void DisplayAvgComboBoxChange();

  // Statistics.
  void RefreshResults();
  void ClearMeasurement();
  void AllanDeviationRadioGroupClick();
  void WavelengthRealSpinEditExit();
  void SameLaserClassCompCheckBoxClick();

  // Menu actions.
  void OpenActionExecute();
  void SaveActionExecute();
  void AddActionExecute();
  void ReportActionExecute();

  // Service mode: every character typed in the window.
  void FormKeyPress(char16_t key);
  void ChartDataExport();

  // State, for the window and for tests.
  bool IsMeasurement() const override { return FIsMeasurement; }
  bool IsExternalClockAvailable() const { return FCounter.IsExternalClockAvailable(); }
  std::int32_t SampleCount() const { return FSampleCount; }
  devicelink::Cardinal Freq() const { return FFreq; }
  std::int32_t CRCErrorCounter() const { return FCRCErrorCounter; }
  double Wavelength() const { return FStatistics.Wavelength; }
  const TMeasurementStatistics& Statistics() const { return FStatistics; }
  const TSampleRecovery& Recovery() const { return FRecovery; }
  // The measurement on screen (or the run going on) holds samples that are in no saved file.
  bool HasUnsavedMeasurement() const;
  const std::vector<TChartPoint>& ChartPoints() const { return FChartPoints; }
  const TDisplayAverage& DisplayAverage() const { return FDisplayAverage; }
  using TCounterEnabling::ControlEnabled;
  using TCounterEnabling::TimerEnabled;
  const TKelvornSettings& Settings() const { return FSettings; }
  const std::string& SettingsPath() const { return FOptions.settingsPath; }
  const devicelink::TConnection& Connection() const { return FCounter.Connection(); }
  bool HasReaderThread() const { return FCounter.HasReaderThread(); }
  counterapp::TCounterControl& Counter() { return FCounter; }

 private:
  // What kelvorn does within the shared counter control.
  std::vector<counterapp::TRegisterWrite> ConnectedCommands() const override;
  void Connected() override;
  void StopForDisconnect() override;
  void AbandonMeasurement() override;
  void StopForClockError() override;

  // Shows what a failed read means to the user ("Wrong file." or the error; nothing for a
  // cancel); false when the file cannot be used.
  bool AcceptReadResult(const std::string& fileName, const TSampleFileResult& result);
  // What every file accepted by Open does: the choice switched to the wavelength, the name
  // stored, Report, Save and Merge enabled, and the user told what the file could not give.
  void FileAccepted(const std::string& fileName, const TSampleFileResult& result);
  std::optional<std::string> AskSampleFileToOpen();
  // Open of a chosen file, or of a recovery file (the last file used then stays as it was).
  bool OpenFile(const std::string& fileName, bool recovered);
  // Opens a recovery file as Open opens the file chosen; the last file used stays as it was.
  void OpenRecoveredFile(const std::string& fileName);
  void SelectNominalWavelength();
  // Before the measurement on screen is replaced: asks when it is unsaved; a run going on is
  // stopped before it is saved. True when the caller may go on.
  counterapp::TDropDecision ConfirmDropMeasurement();
  // Save with its dialog; true when the measurement was written.
  bool SaveMeasurement();
  // The measurement on screen is now the content of `fileName`; empty: of no file, so it wants
  // saving.
  void MeasurementInFile(const std::string& fileName);
  std::int64_t MeasurementTimeSeconds() const;
  void Publish();

  TMainFormView& FView;
  platform::UiThreadPoster& FPoster;
  TMainFormLogicOptions FOptions;
  TKelvornSettings FSettings;
  std::unique_ptr<platform::TServicePassword> FServicePassword;
  counterapp::TCounterControl FCounter;

  TMeasurementStatistics FStatistics;
  TDisplayAverage FDisplayAverage;
  std::vector<TChartPoint> FChartPoints;
  TSampleRecovery FRecovery;
  counterapp::TRecoveryOffer FRecoveryOffer;
  counterapp::TUnsavedWork FUnsavedWork;
  bool FMeasurementUnsaved = false;
  TMeasurementRunInfo FRunInfo;

  bool FIsMeasurement = false;
  std::int32_t FSampleCount = 0;
  devicelink::Cardinal FFreq = 0;
  std::int32_t FCRCErrorCounter = 0;
  bool FDestroyed = false;
};

}  // namespace kelvorn
