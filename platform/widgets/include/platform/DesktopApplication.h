#pragma once

#include <QApplication>
#include <memory>
#include <optional>
#include <utility>

#include "platform/ProgramInfo.h"

namespace platform {

// The application object of a desktop program, made only when the command line asks for no
// more than to run the program: --help and --version are answered before the toolkit starts
// (so they need no display), the toolkit takes its own options (such as -platform), and any
// other argument is refused. The program ends at once with exitStatus() when it is set.
class DesktopApplication {
 public:
  // `argc` and `argv` are main's own: the toolkit keeps referring to them.
  DesktopApplication(const ProgramInfo& info, int& argc, char** argv);
  ~DesktopApplication();
  DesktopApplication(const DesktopApplication&) = delete;
  DesktopApplication& operator=(const DesktopApplication&) = delete;

  std::optional<int> exitStatus() const { return exitStatus_; }

 private:
  std::optional<int> exitStatus_;
  std::unique_ptr<QApplication> application_;
};

// Shows the program's main window, made of `arguments`, and runs the event loop until the
// window closes; the window is gone before the application object. The program's exit status.
template <typename TWindow, typename... TArguments>
int RunMainWindow(TArguments&&... arguments) {
  TWindow window(std::forward<TArguments>(arguments)...);
  window.show();
  return QApplication::exec();
}

// The programs' light look (the Fusion style with its own palette) on every desktop.
void UseLightStyle();

}  // namespace platform
