#include "platform/RealSpinEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The range of the underlying spin box; the limits of the field are applied on top of it, so
// that values set by the program are not cut to them.
constexpr double kOuterBound = 1e18;

double Scale(int decimals) { return std::pow(10.0, decimals); }

}  // namespace

RealSpinEdit::RealSpinEdit(QWidget* parent) : QDoubleSpinBox(parent) {
  setKeyboardTracking(true);
  updateInnerRange();
}

void RealSpinEdit::setLimits(double minValue, double maxValue) {
  minValue_ = minValue;
  maxValue_ = maxValue;
  updateInnerRange();
  updateGeometry();
}

void RealSpinEdit::setAllowNegative(bool allow) {
  allowNegative_ = allow;
  updateInnerRange();
}

void RealSpinEdit::updateInnerRange() {
  const double top = std::max(kOuterBound, hasLimits() ? maxValue_ : 0.0);
  const double bottom = allowNegative_ ? -std::max(kOuterBound, -minValue_) : 0.0;
  setRange(bottom, top);
}

double RealSpinEdit::lowestShown() const {
  const double scale = Scale(decimals());
  const double shown = std::ceil(minValue_ * scale - 1e-9) / scale;
  return shown <= maxValue_ ? shown : minValue_;
}

double RealSpinEdit::highestShown() const {
  const double scale = Scale(decimals());
  const double shown = std::floor(maxValue_ * scale + 1e-9) / scale;
  return shown >= minValue_ ? shown : maxValue_;
}

void RealSpinEdit::applyLimits() {
  if (!hasLimits()) return;
  const double current = value();
  const double bounded = std::clamp(current, lowestShown(), highestShown());
  if (bounded != current) setValue(bounded);
}

QValidator::State RealSpinEdit::validate(QString& text, int& position) const {
  if (!allowNegative_ && text.contains(locale().negativeSign())) return QValidator::Invalid;
  return QDoubleSpinBox::validate(text, position);
}

void RealSpinEdit::fixup(QString& text) const {
  QString number = text;
  if (!prefix().isEmpty() && number.startsWith(prefix())) number.remove(0, prefix().size());
  if (!suffix().isEmpty() && number.endsWith(suffix())) number.chop(suffix().size());
  bool isNumber = false;
  locale().toDouble(number.trimmed(), &isNumber);
  if (!isNumber) {
    text = textFromValue(hasLimits() ? lowestShown() : 0.0);
    return;
  }
  QDoubleSpinBox::fixup(text);
}

void RealSpinEdit::stepBy(int steps) {
  QDoubleSpinBox::stepBy(steps);
  applyLimits();
}

QAbstractSpinBox::StepEnabled RealSpinEdit::stepEnabled() const {
  StepEnabled enabled = QDoubleSpinBox::stepEnabled();
  if (hasLimits() && !isReadOnly()) {
    if (value() >= highestShown()) enabled &= ~StepUpEnabled;
    if (value() <= lowestShown()) enabled &= ~StepDownEnabled;
  }
  return enabled;
}

void RealSpinEdit::focusOutEvent(QFocusEvent* event) {
  QDoubleSpinBox::focusOutEvent(event);
  applyLimits();
  // Another window or a pop-up taking over leaves the focus with the field in its own window:
  // the user has not left it.
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) emit exited();
}

void RealSpinEdit::keyPressEvent(QKeyEvent* event) {
  QDoubleSpinBox::keyPressEvent(event);
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) applyLimits();
}

QSize RealSpinEdit::sizeHint() const {
  ensurePolished();
  const QFontMetrics metrics(fontMetrics());
  // Room for the widest number the field is meant for, not for the inner range.
  QStringList samples;
  if (hasLimits()) {
    samples << textFromValue(lowestShown()) << textFromValue(highestShown());
  } else {
    samples << textFromValue(allowNegative_ ? -99999.0 : 999999.0);
  }
  int width = 0;
  for (QString sample : samples) {
    sample.truncate(18);
    width = std::max(width, metrics.horizontalAdvance(prefix() + sample + suffix() + u' '));
  }
  width += 2;  // the cursor
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  const QSize contents(width, lineEdit()->sizeHint().height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, this);
}

QSize RealSpinEdit::minimumSizeHint() const { return sizeHint(); }

}  // namespace platform
