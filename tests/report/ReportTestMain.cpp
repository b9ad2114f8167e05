#include <gtest/gtest.h>

#include <QApplication>

// The report windows need the application object for the whole run; they never need a screen
// (also when the test list is read at build time).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
