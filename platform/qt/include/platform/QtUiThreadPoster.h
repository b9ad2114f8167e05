#pragma once

#include <QObject>
#include <QPointer>

#include "platform/UiThreadPoster.h"

namespace platform {

// Posts work as a queued call on a context object (normally the main window). Qt discards
// queued calls whose context object has been destroyed, so late work is dropped, not run.
class QtUiThreadPoster final : public UiThreadPoster {
 public:
  explicit QtUiThreadPoster(QObject* context) : context_(context) {}
  void post(std::function<void()> work) override;

 private:
  QPointer<QObject> context_;
};

}  // namespace platform
