#include "platform/QtUiThreadPoster.h"

#include <QMetaObject>

namespace platform {

void QtUiThreadPoster::post(std::function<void()> work) {
  QObject* context = context_.data();
  if (context == nullptr) return;
  QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

}  // namespace platform
