#pragma once

#include <QDoubleSpinBox>

namespace platform {

// A numeric spin field for real numbers (the programs' `...RealSpinEdit` controls).
//
// - `decimals` (QDoubleSpinBox): digits after the decimal separator; the value is rounded to
//   them. The number is shown and typed in the widget's locale.
// - Limits: a field has limits when `maxValue` > `minValue` (`setLimits`); it has none when
//   both are equal (the default, 0 and 0). A field with limits is brought back into them when
//   the user leaves it, presses Enter or steps it (buttons, arrow keys, wheel); a value set by
//   the program (`setValue`) is shown as it is, even outside the limits.
// - `increment`: the step of the buttons and arrow keys.
// - `allowNegative`: whether a minus sign can be typed and the field can hold a negative number
//   (true by default).
// - Text that is not a number when the field is committed (for example an emptied field) reads
//   as the lower limit (0 without limits), and the text is replaced by it.
// - `value()` gives the typed number as soon as it is one; moving the focus to another control
//   emits `exited()` after the value has been committed and brought into the limits (the
//   window losing activation, or a pop-up, is not leaving the field).
class RealSpinEdit : public QDoubleSpinBox {
  Q_OBJECT
 public:
  explicit RealSpinEdit(QWidget* parent = nullptr);

  void setLimits(double minValue, double maxValue);
  void clearLimits() { setLimits(0, 0); }
  bool hasLimits() const { return maxValue_ > minValue_; }
  double minValue() const { return minValue_; }
  double maxValue() const { return maxValue_; }

  void setIncrement(double step) { setSingleStep(step); }
  double increment() const { return singleStep(); }

  void setAllowNegative(bool allow);
  bool allowNegative() const { return allowNegative_; }

  // Replaces the value by the nearest one within the limits (no change without limits).
  void applyLimits();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QValidator::State validate(QString& text, int& position) const override;
  void fixup(QString& text) const override;
  void stepBy(int steps) override;

 signals:
  // The focus moved from the field to another control (the programs' "Exit" handlers).
  void exited();

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  StepEnabled stepEnabled() const override;

 private:
  // The limits as values the field can show with its decimals.
  double lowestShown() const;
  double highestShown() const;
  void updateInnerRange();

  double minValue_ = 0;
  double maxValue_ = 0;
  bool allowNegative_ = true;
};

}  // namespace platform
