#pragma once

#include <QRect>
#include <QString>
#include <Qt>

class QLabel;
class QPushButton;
class QWidget;

namespace platform {

// Controls the windows place at fixed positions.

QLabel* MakeLabel(const QString& text, QWidget* parent, const QRect& geometry,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// A button whose accessible name is its caption; `objectName` when the window gives it one.
QPushButton* MakeButton(const QString& caption, QWidget* parent, const QRect& geometry,
                        const QString& objectName = {});

}  // namespace platform
