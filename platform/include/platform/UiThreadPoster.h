#pragma once

#include <functional>

namespace platform {

// Hands work to the user-interface thread.
//
// `post` returns at once; the work runs later on the user-interface thread, in the order of
// posting. An implementation bound to a window drops work that arrives after the window is
// gone, so posted work may touch the window but must never touch the thread that posted it.
class UiThreadPoster {
 public:
  virtual ~UiThreadPoster() = default;
  virtual void post(std::function<void()> work) = 0;
};

}  // namespace platform
