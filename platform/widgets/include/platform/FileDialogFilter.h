#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Converts the programs' filter form, pairs of description and patterns separated by "|"
// ("Data files(*.dat)|*.dat|All files(*.*)|*.*", several patterns separated by ";"), into Qt's
// name filters ("Data files (*.dat)", "All files (*)"). The patterns of each pair are what the
// filter shows; "*.*" means every file. An empty filter gives no name filters (every file).
QStringList toQtNameFilters(const QString& filter);

// `path` with "." and `defaultSuffix` appended when its file name has no extension (the rule
// of Qt's file dialog: a dot after the first character of the name counts as one).
QString withDefaultSuffix(const QString& path, const QString& defaultSuffix);

}  // namespace platform
