#include "stavrik/RunRecordUnit.h"

#include "platform/LocalTimeText.h"

namespace stavrik {

namespace {

std::size_t CellIndex(int column, int row) {
  return static_cast<std::size_t>(column * kComponentCount + row);
}

}  // namespace

void TRunRecord::RunAddedPoint(int column, int row, TTime when, const TRunSettings& settings) {
  FLastRun.at(CellIndex(column, row)) = when;
  FLastSettings = settings;
}

void TRunRecord::Clear() {
  FLastRun = {};
  FLastSettings.reset();
}

std::optional<TRunRecord::TTime> TRunRecord::LastRun(int column, int row) const {
  return FLastRun.at(CellIndex(column, row));
}

std::string LocalDateTimeText(TRunRecord::TTime when) {
  return platform::LocalTimeText(when, "%Y-%m-%d %H:%M");
}

}  // namespace stavrik
