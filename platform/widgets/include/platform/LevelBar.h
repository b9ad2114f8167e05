#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <array>

namespace platform {

// A painted level bar (the programs' `...ALProgressBar` controls: the signal-power bar and the
// mirror gauges). The filled part runs from the start (left, or bottom when vertical) to the
// position; its colour is a gradient over three colours along the whole bar, so the colour
// under the end of the fill tells the level. A text is drawn centred on top of the bar.
class LevelBar : public QWidget {
  Q_OBJECT
 public:
  explicit LevelBar(QWidget* parent = nullptr);

  // A maximum below the minimum is taken as the minimum. The position is brought into range.
  void setRange(int minimum, int maximum);
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }

  // Clamped to [minimum, maximum].
  void setPosition(int position);
  int position() const { return position_; }
  // The filled share of the bar, 0 to 1.
  double filledFraction() const;

  // May be empty. Not changed by the position.
  void setText(const QString& text);
  const QString& text() const { return text_; }

  // Bold, 16 pixels and blue by default.
  void setTextFont(const QFont& font);
  const QFont& textFont() const { return textFont_; }
  void setTextColor(const QColor& color);
  const QColor& textColor() const { return textColor_; }

  void setOrientation(Qt::Orientation orientation);
  Qt::Orientation orientation() const { return orientation_; }

  // Colours at the start, middle and end of the bar (red, lime, lime by default).
  void setBarColors(const QColor& start, const QColor& middle, const QColor& end);
  // One colour for the whole bar.
  void setBarColor(const QColor& color) { setBarColors(color, color, color); }
  const std::array<QColor, 3>& barColors() const { return barColors_; }

  void setBorderColor(const QColor& color);  // mid grey by default
  const QColor& borderColor() const { return borderColor_; }
  void setBackgroundColor(const QColor& color);  // white by default
  const QColor& backgroundColor() const { return backgroundColor_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int minimum_ = 0;
  int maximum_ = 100;
  int position_ = 0;
  QString text_;
  QFont textFont_;
  QColor textColor_{Qt::blue};
  Qt::Orientation orientation_ = Qt::Horizontal;
  std::array<QColor, 3> barColors_{QColor(Qt::red), QColor(0, 255, 0), QColor(0, 255, 0)};
  QColor borderColor_{128, 128, 128};
  QColor backgroundColor_{Qt::white};
};

}  // namespace platform
