#include "report/ReportCanvas.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPicture>

namespace report {

namespace {

constexpr double MmPerInch = 25.4;
// Inner gaps of a text object: 2 and 1 pixels of a 96-dpi screen.
constexpr double TextGapXMm = 2 * MmPerInch / 96;
constexpr double TextGapYMm = 1 * MmPerInch / 96;
const QColor BoxFill(204, 204, 204);

}  // namespace

QString ReportFontFamily() {
  static const QString family = [] {
    const QStringList families = QFontDatabase::families();
    for (const char* name : {"Arial", "Liberation Sans"}) {
      if (families.contains(QString::fromLatin1(name), Qt::CaseInsensitive)) {
        return QString::fromLatin1(name);
      }
    }
    return QStringLiteral("Arial");
  }();
  return family;
}

ReportCanvas::ReportCanvas(QPainter& painter, double dotsPerInchX, double dotsPerInchY)
    : FPainter(painter),
      FDotsPerMmX(dotsPerInchX / MmPerInch),
      FDotsPerMmY(dotsPerInchY / MmPerInch) {}

QRectF ReportCanvas::ToDevice(const QRectF& mm) const {
  const QRectF r = mm.translated(FOrigin);
  return QRectF(r.x() * FDotsPerMmX, r.y() * FDotsPerMmY, r.width() * FDotsPerMmX,
                r.height() * FDotsPerMmY);
}

// A frame line one pixel of a 96-dpi screen wide, as the frames of the report designer.
double ReportCanvas::FrameWidth() const { return FDotsPerMmX * MmPerInch / 96; }

void ReportCanvas::Box(const QRectF& mm) {
  FPainter.fillRect(ToDevice(mm), BoxFill);
  Frame(mm);
}

void ReportCanvas::Frame(const QRectF& mm) {
  FPainter.save();
  QPen pen(Qt::black, FrameWidth());
  pen.setJoinStyle(Qt::MiterJoin);
  FPainter.setPen(pen);
  FPainter.setBrush(Qt::NoBrush);
  FPainter.drawRect(ToDevice(mm));
  FPainter.restore();
}

void ReportCanvas::Line(QPointF fromMm, QPointF toMm) {
  FPainter.save();
  FPainter.setPen(QPen(Qt::black, FrameWidth()));
  const QRectF line = ToDevice(QRectF(fromMm, toMm));
  FPainter.drawLine(line.topLeft(), line.bottomRight());
  FPainter.restore();
}

QFont ReportCanvas::Font(const TextStyle& style) const {
  QFont font(ReportFontFamily());
  font.setPointSizeF(style.PointSize);
  font.setBold(style.Bold);
  return font;
}

void ReportCanvas::Text(const QRectF& mm, const QString& text, const TextStyle& style) {
  if (text.isEmpty()) return;
  const QRectF outer = ToDevice(mm);
  const QRectF inner = ToDevice(mm.adjusted(TextGapXMm, TextGapYMm, -TextGapXMm, -TextGapYMm));
  int flags = int(style.Alignment);
  if (style.WordWrap) flags |= Qt::TextWordWrap;
  if (!style.Clip) flags |= Qt::TextDontClip;
  FPainter.save();
  if (style.Clip) FPainter.setClipRect(outer, Qt::IntersectClip);
  FPainter.setFont(Font(style));
  FPainter.setPen(Qt::black);
  FPainter.drawText(inner, flags, text);
  FPainter.restore();
}

void ReportCanvas::Picture(const QRectF& mm, const QPicture& picture) {
  const QRect source = picture.boundingRect();
  if (picture.isNull() || source.isEmpty()) return;
  const QRectF target = ToDevice(mm);
  FPainter.save();
  FPainter.setClipRect(target, Qt::IntersectClip);
  FPainter.translate(target.topLeft());
  // A picture plays its logical units as pixels of its own resolution (that of the screen),
  // enlarged to the device's resolution; the scale below takes that back out.
  const QPaintDevice* device = FPainter.device();
  const double playX = double(device->logicalDpiX()) / picture.logicalDpiX();
  const double playY = double(device->logicalDpiY()) / picture.logicalDpiY();
  FPainter.scale(target.width() / source.width() / playX,
                 target.height() / source.height() / playY);
  FPainter.drawPicture(-source.topLeft(), picture);
  FPainter.restore();
}

}  // namespace report
