#include "platform/DesktopApplication.h"

#include <QStyle>
#include <QStyleFactory>
#include <iostream>

namespace platform {

DesktopApplication::DesktopApplication(const ProgramInfo& info, int& argc, char** argv) {
  exitStatus_ =
      answerStandardOptions(info, argc, argv, std::cout, std::cerr, /*toolkitOptions=*/true);
  if (exitStatus_) return;
  application_ = std::make_unique<QApplication>(argc, argv);
  exitStatus_ = answerStandardOptions(info, argc, argv, std::cout, std::cerr);
  if (exitStatus_) return;
  QApplication::setApplicationVersion(
      QString::fromUtf8(suiteVersion().data(), qsizetype(suiteVersion().size())));
}

DesktopApplication::~DesktopApplication() = default;

void UseLightStyle() {
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
  }
}

}  // namespace platform
