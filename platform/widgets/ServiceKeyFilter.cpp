#include "platform/ServiceKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

namespace platform {

TServiceKeyFilter::TServiceKeyFilter(QWidget& window, std::function<void(char16_t)> typed)
    : QObject(&window), FWindow(window), FTyped(std::move(typed)) {
  qApp->installEventFilter(this);
}

TServiceKeyFilter::~TServiceKeyFilter() { qApp->removeEventFilter(this); }

bool TServiceKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  // A press is handed on within its own delivery, so after a release the next press is a new
  // key even when it is made at the same address.
  if (event->type() == QEvent::KeyRelease) FLastKeyEvent = nullptr;
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != &FWindow) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  const bool handedOn = event == FLastKeyEvent && key->timestamp() == FLastKeyTimestamp &&
                        FLastKeyReceiver != nullptr && watched != FLastKeyReceiver &&
                        widget->isAncestorOf(static_cast<QWidget*>(FLastKeyReceiver.data()));
  FLastKeyEvent = event;
  FLastKeyTimestamp = key->timestamp();
  FLastKeyReceiver = watched;
  if (handedOn) return false;
  for (const QChar character : key->text()) {
    if (character.isPrint()) FTyped(character.unicode());
  }
  return false;
}

}  // namespace platform
