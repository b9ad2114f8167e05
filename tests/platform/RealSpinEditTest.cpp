#include "platform/RealSpinEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "QtPrinters.h"

namespace {

using platform::RealSpinEdit;

// A field in a window beside another control, as the programs use it.
class RealSpinEditTest : public testing::Test {
 protected:
  RealSpinEditTest() : field(new RealSpinEdit(&window)), other(new QLineEdit(&window)) {
    field->setLocale(QLocale::c());
    other->move(0, 60);
    window.show();
  }

  void retype(const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
  }

  // Moves the focus from the field to the other control.
  void leave() {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
  }

  QWidget window;
  RealSpinEdit* field;
  QLineEdit* other;
};

TEST_F(RealSpinEditTest, TypedValueIsReadAtOnceInTheUsersLocale) {
  struct Case {
    QLocale locale;
    QString typed;
    int decimals;
    double value;
    QString shown;  // after leaving
  };
  const Case cases[] = {
      {QLocale::c(), "632.8", 1, 632.8, "632.8"},
      {QLocale(QLocale::German, QLocale::Germany), "632,8", 1, 632.8, "632,8"},
      {QLocale(QLocale::German, QLocale::Germany), "473,6123", 3, 473.612, "473,612"},
      {QLocale::c(), "3600", 0, 3600, "3600"},
      {QLocale::c(), "12", 2, 12, "12.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    field->setLocale(c.locale);
    field->setDecimals(c.decimals);
    retype(c.typed);
    EXPECT_DOUBLE_EQ(field->value(), c.value);
    leave();
    EXPECT_DOUBLE_EQ(field->value(), c.value);
    EXPECT_EQ(field->text(), c.shown);
  }
}

TEST_F(RealSpinEditTest, LeavingBringsTheValueIntoTheLimitsAndSignalsExit) {
  QSignalSpy exited(field, &RealSpinEdit::exited);
  field->setDecimals(0);
  field->setLimits(0, 360);
  struct Case {
    QString typed;
    double whileTyping;
    double afterLeaving;
  };
  const Case cases[] = {{"500", 500, 360}, {"300", 300, 300}, {"", 300, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    retype(c.typed);
    EXPECT_DOUBLE_EQ(field->value(), c.whileTyping);
    leave();
    EXPECT_DOUBLE_EQ(field->value(), c.afterLeaving);
  }
  EXPECT_EQ(exited.count(), 3);
}

TEST_F(RealSpinEditTest, EnterCommitsWithoutLeaving) {
  QSignalSpy exited(field, &RealSpinEdit::exited);
  field->setDecimals(0);
  field->setLimits(3, 9999999);
  retype("1");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(field->value(), 3);
  EXPECT_EQ(field->text(), "3");
  EXPECT_EQ(exited.count(), 0);
}

TEST_F(RealSpinEditTest, WindowLosingActivationIsNotLeavingTheField) {
  QSignalSpy exited(field, &RealSpinEdit::exited);
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(field, &out);
  EXPECT_EQ(exited.count(), 0);
}

TEST_F(RealSpinEditTest, EmptiedFieldReadsAsTheLowerLimit) {
  struct Case {
    bool limits;
    double minValue, maxValue;
    int decimals;
    double expected;
  };
  // The wavelength field: its lowest value 0.001 is shown with 1 decimal as 0.1, never as 0.
  const Case cases[] = {{false, 0, 0, 0, 0},
                        {true, 10, 100000000, 0, 10},
                        {true, -20, 20, 0, -20},
                        {true, 0.001, 1e15, 1, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minValue);
    field->setDecimals(c.decimals);
    field->setLimits(c.minValue, c.maxValue);
    field->setValue(50);
    retype("");
    leave();
    EXPECT_DOUBLE_EQ(field->value(), c.expected);
    EXPECT_EQ(field->text(), field->textFromValue(c.expected));
  }
}

TEST_F(RealSpinEditTest, ProgramValuesAreNotHeldToTheLimitsButSteppingIs) {
  field->setDecimals(0);
  field->setLimits(0, 100);
  field->setIncrement(1);
  field->setValue(150);
  EXPECT_DOUBLE_EQ(field->value(), 150);
  field->stepBy(-1);
  EXPECT_DOUBLE_EQ(field->value(), 100);
  field->stepBy(5);
  EXPECT_DOUBLE_EQ(field->value(), 100);
  field->setValue(1);
  field->stepBy(-3);
  EXPECT_DOUBLE_EQ(field->value(), 0);

  field->clearLimits();
  field->setIncrement(10);
  field->setValue(60);
  field->stepBy(2);
  EXPECT_DOUBLE_EQ(field->value(), 80);
}

TEST_F(RealSpinEditTest, MinusSignOnlyWhereNegativeValuesAreAllowed) {
  field->setDecimals(0);
  field->setAllowNegative(false);
  retype("-5");
  EXPECT_EQ(field->text(), "5");
  field->setValue(0);
  field->stepBy(-1);
  EXPECT_DOUBLE_EQ(field->value(), 0);

  field->setAllowNegative(true);
  field->setLimits(-20, 20);
  retype("-5");
  leave();
  EXPECT_DOUBLE_EQ(field->value(), -5);
}

TEST_F(RealSpinEditTest, DecimalsRoundTheValueAndLimitTyping) {
  field->setDecimals(1);
  field->setValue(632.84);
  EXPECT_DOUBLE_EQ(field->value(), 632.8);
  EXPECT_EQ(field->text(), "632.8");
  retype("1.23");
  EXPECT_EQ(field->text(), "1.2");
  field->setDecimals(3);
  field->setValue(299792458 / 632.8);
  EXPECT_EQ(field->text(), "473755.465");
}

TEST_F(RealSpinEditTest, SizeHintFitsTheLimitsNotTheInnerRange) {
  field->setDecimals(0);
  field->setLimits(0, 360);
  const int narrow = field->sizeHint().width();
  field->setLimits(0, 1e15);
  const int wide = field->sizeHint().width();
  EXPECT_LT(narrow, wide);
  EXPECT_LT(wide, 400);
}

}  // namespace
