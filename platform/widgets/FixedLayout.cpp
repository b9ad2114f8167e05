#include "platform/FixedLayout.h"

#include <QLabel>
#include <QPushButton>

namespace platform {

QLabel* MakeLabel(const QString& text, QWidget* parent, const QRect& geometry,
                  Qt::Alignment alignment) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setAlignment(alignment);
  return label;
}

QPushButton* MakeButton(const QString& caption, QWidget* parent, const QRect& geometry,
                        const QString& objectName) {
  auto* button = new QPushButton(caption, parent);
  if (!objectName.isEmpty()) button->setObjectName(objectName);
  button->setAccessibleName(caption);
  button->setGeometry(geometry);
  return button;
}

}  // namespace platform
