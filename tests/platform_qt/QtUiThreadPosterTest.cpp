#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <memory>
#include <thread>
#include <vector>

#include "platform/QtUiThreadPoster.h"

namespace {

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "platform_qt_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

}  // namespace

TEST(QtUiThreadPoster, WorkFromAnotherThreadRunsOnTheWindowsThreadInOrder) {
  App();
  QObject window;
  platform::QtUiThreadPoster poster(&window);
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::thread reader([&] {
    for (int i = 0; i < 50; ++i) {
      poster.post([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
  });
  reader.join();
  EXPECT_TRUE(order.empty());  // nothing runs until the event loop does
  QCoreApplication::processEvents();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(QtUiThreadPoster, WorkArrivingAfterTheWindowIsGoneIsDropped) {
  App();
  auto window = std::make_unique<QObject>();
  platform::QtUiThreadPoster poster(window.get());
  int ran = 0;
  std::thread reader([&] { poster.post([&] { ++ran; }); });
  reader.join();
  window.reset();
  QCoreApplication::processEvents();
  poster.post([&] { ++ran; });  // posted after the window is gone
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, 0);
}
