#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace report {

// The report header dialog: the operator, the reference laser chosen from a remembered list
// and the measured laser. A second page edits the remembered list. The list ("RefLasers",
// keys ID_0 ... ID_n-1) and the last choice ("Report"/"RefLaserId", -1 when nothing was
// chosen) are kept in the program's settings file and written when Next is pressed.
//
// The dialog has no cancel path: it ends only through Next, which fills `Data` with exactly
// three entries: operator, reference-laser text, measured-laser text.
class TReportMessageForm : public QDialog {
  Q_OBJECT

 public:
  // `settingsPath`: the program's INI settings file.
  explicit TReportMessageForm(const QString& settingsPath, QWidget* parent = nullptr);
  ~TReportMessageForm() override;

  // The caller's list, not owned; on entry what the previous report left in it.
  QStringList* Data = nullptr;

  // Pages and controls.
  QStackedWidget* PageControl = nullptr;
  QWidget* MainTabSheet = nullptr;
  QWidget* LaserTabSheet = nullptr;
  QLineEdit* OperatorEdit = nullptr;
  QComboBox* ReferenceLaserComboBox = nullptr;
  QLineEdit* MeasuredLaserEdit = nullptr;
  QPushButton* AddNewLaserButton = nullptr;
  QPushButton* NextButton = nullptr;
  QPlainTextEdit* LaserListMemo = nullptr;
  QPushButton* BackButton = nullptr;

  void FormCreate();
  void FormShow();
  void AddNewLaserButtonClick();
  void BackButtonClick();
  void NextButtonClick();
  // Key press of both edits: `Key` (the typed character) is emptied when it would make the
  // text wider than the edit's width less 30 pixels; backspace always passes.
  void EditKeyPress(QLineEdit* sender, QString& Key);

  // The blank first entry of the reference-laser list.
  static const QString BlankEntry;

  // The dialog cannot be dismissed: only Next ends it.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString FSettingsPath;
  bool FFinished = false;
};

}  // namespace report
