#include "platform/LevelBar.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using platform::LevelBar;

TEST(LevelBar, PositionIsClampedToTheRangeAndTextIsKept) {
  LevelBar bar;
  bar.setRange(0, 6000);
  bar.setText("0 dBm");
  struct Case {
    int set, expected;
  };
  for (const Case c : {Case{5736, 5736}, Case{7000, 6000}, Case{-5, 0}, Case{6000, 6000}}) {
    bar.setPosition(c.set);
    EXPECT_EQ(bar.position(), c.expected);
  }
  EXPECT_EQ(bar.text(), "0 dBm");
  bar.setText("");
  EXPECT_TRUE(bar.text().isEmpty());

  bar.setRange(0, 100);  // the mirror gauges
  EXPECT_EQ(bar.position(), 100);
  EXPECT_DOUBLE_EQ(bar.filledFraction(), 1.0);
  bar.setPosition(25);
  EXPECT_DOUBLE_EQ(bar.filledFraction(), 0.25);
  bar.setRange(50, 10);  // an inverted range collapses to its minimum
  EXPECT_EQ(bar.maximum(), 50);
  EXPECT_EQ(bar.position(), 50);
  EXPECT_DOUBLE_EQ(bar.filledFraction(), 0.0);
}

TEST(LevelBar, DefaultLook) {
  LevelBar bar;
  EXPECT_TRUE(bar.textFont().bold());
  EXPECT_EQ(bar.textFont().pixelSize(), 16);
  EXPECT_EQ(bar.textColor(), QColor(Qt::blue));
  EXPECT_EQ(bar.barColors()[0], QColor(Qt::red));
  EXPECT_EQ(bar.barColors()[2], QColor(0, 255, 0));
  EXPECT_EQ(bar.borderColor(), QColor(128, 128, 128));
  EXPECT_GT(bar.sizeHint().width(), bar.sizeHint().height());
  bar.setOrientation(Qt::Vertical);
  EXPECT_GT(bar.sizeHint().height(), bar.sizeHint().width());
}

QImage Rendered(LevelBar& bar, QSize size) {
  bar.resize(size);
  QImage image(size, QImage::Format_RGB32);
  bar.render(&image);
  return image;
}

TEST(LevelBar, FillsFromTheStartUpToThePosition) {
  const QColor fill(0, 128, 0);
  LevelBar bar;
  bar.setBarColor(fill);
  bar.setRange(0, 100);
  bar.setPosition(50);

  QImage image = Rendered(bar, QSize(202, 30));
  EXPECT_EQ(image.pixelColor(0, 0), bar.borderColor());
  EXPECT_EQ(image.pixelColor(50, 15), fill);
  EXPECT_EQ(image.pixelColor(150, 15), QColor(Qt::white));

  bar.setOrientation(Qt::Vertical);
  image = Rendered(bar, QSize(30, 202));
  EXPECT_EQ(image.pixelColor(15, 150), fill);
  EXPECT_EQ(image.pixelColor(15, 50), QColor(Qt::white));
}

TEST(LevelBar, ColoursRunFromStartToEndOfTheWholeBar) {
  LevelBar bar;  // red, lime, lime
  bar.setRange(0, 6000);
  bar.setPosition(6000);
  const QImage image = Rendered(bar, QSize(202, 30));
  const QColor start = image.pixelColor(1, 15);
  const QColor end = image.pixelColor(200, 15);
  EXPECT_GT(start.red(), 200);
  EXPECT_LT(start.green(), 60);
  EXPECT_EQ(end, QColor(0, 255, 0));
}

}  // namespace
