#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace platform {

// Hands every printable character typed anywhere in a window to `typed`, before the control
// with the focus gets it, and once only: Qt hands a key that a control ignores on to its
// parents, and those hand-ons are not counted again. The key itself goes on unchanged. Owned by
// the window; watches the whole application from its creation to its destruction.
class TServiceKeyFilter : public QObject {
 public:
  TServiceKeyFilter(QWidget& window, std::function<void(char16_t)> typed);
  ~TServiceKeyFilter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& FWindow;
  std::function<void(char16_t)> FTyped;
  // The key press last seen, its time, and the control it was seen at. Qt hands a press on as
  // the same object with the same time; a new press may reuse the address, but not the time
  // unless made by hand, and a release ends the last press's delivery whatever its time.
  const QEvent* FLastKeyEvent = nullptr;
  quint64 FLastKeyTimestamp = 0;
  QPointer<QObject> FLastKeyReceiver;
};

}  // namespace platform
