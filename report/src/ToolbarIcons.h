#pragma once

#include <QIcon>

namespace report {

// The 48 x 48 pictures of the preview's toolbar, drawn here so that they look the same on
// every desktop.
QIcon PrintIcon();
QIcon PdfIcon();
QIcon ZoomInIcon();
QIcon ZoomOutIcon();
QIcon PriorPageIcon();
QIcon NextPageIcon();

}  // namespace report
