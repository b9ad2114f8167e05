#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

// The programs' window tests: the window needs the application object for the whole run, never
// a screen. Numbers on screen follow the locale; the tests read them with ".".
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QLocale::setDefault(QLocale::c());
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
