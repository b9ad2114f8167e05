#include "platform/FileDialogFilter.h"

#include <QFileInfo>

namespace platform {

namespace {

QString NameFilter(QString description, const QString& patternText) {
  description = description.trimmed();
  // The programs repeat the patterns in the description ("Data files(*.dat)"); Qt shows them
  // from the name filter itself.
  if (description.endsWith(u')')) {
    const qsizetype open = description.lastIndexOf(u'(');
    if (open >= 0) description = description.left(open).trimmed();
  }
  QStringList patterns;
  for (const QString& piece : patternText.split(u';', Qt::SkipEmptyParts)) {
    const QString pattern = piece.trimmed();
    if (pattern.isEmpty()) continue;
    patterns << (pattern == u"*.*" ? QStringLiteral("*") : pattern);
  }
  if (patterns.isEmpty()) patterns << QStringLiteral("*");
  patterns.removeDuplicates();
  const QString joined = patterns.join(u' ');
  return description.isEmpty() ? joined : description + QStringLiteral(" (") + joined + u')';
}

}  // namespace

QStringList toQtNameFilters(const QString& filter) {
  QStringList result;
  if (filter.trimmed().isEmpty()) return result;
  const QStringList parts = filter.split(u'|');
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    result << NameFilter(parts[i], i + 1 < parts.size() ? parts[i + 1] : QString());
  }
  return result;
}

QString withDefaultSuffix(const QString& path, const QString& defaultSuffix) {
  if (path.isEmpty() || defaultSuffix.isEmpty()) return path;
  const QFileInfo info(path);
  if (info.isDir()) return path;
  if (info.fileName().mid(1).contains(u'.')) return path;
  return path + u'.' + defaultSuffix;
}

}  // namespace platform
