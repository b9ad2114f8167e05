#include "stavrik/TableUnit.h"

#include <cmath>

#include "platform/NumberText.h"

namespace stavrik {

TTable::TTable() {
  for (int column = 0; column < kComponentCount; ++column) {
    for (int row = 0; row < kComponentCount; ++row) {
      TTableItem& item = Item(column, row);
      item.SetVisible(column != row);
      item.SetBaseDeltaF0(std::fabs(kComponentFrequencies[static_cast<std::size_t>(column)] -
                                    kComponentFrequencies[static_cast<std::size_t>(row)]));
    }
  }
}

void TTable::ClearPoints() {
  for (TTableItem& item : FItems) item.ReplacePoints({});
}

std::array<double, 6> PairValues(const TTable& table) {
  std::array<double, 6> values{};
  std::size_t pair = 0;
  for (int j = 1; j < kComponentCount; ++j) {
    for (int l = 0; l < j; ++l) {
      const double a = table.Item(j, l).GetDeltaF();
      const double b = table.Item(l, j).GetDeltaF();
      values[pair++] = (a == kNoDeltaF || b == kNoDeltaF) ? kNoFreqDifference : (a - b) / 2;
    }
  }
  return values;
}

TFreqDifference CalcFreqDifference(const TTable& table) {
  TFreqDifference result;
  double sum = 0;
  int count = 0;
  const std::array<double, 6> values = PairValues(table);
  for (double value : values) {
    if (value == kNoFreqDifference) continue;
    sum += value;
    ++count;
  }
  result.PairCount = count;
  if (count == 0) return result;
  const double mean = sum / count;
  // The pair values are -(f(Laser 1) - f(Laser 2)); see the header.
  result.FreqDifference = -mean;
  if (count == 1) return result;
  double squares = 0;
  for (double value : values) {
    if (value == kNoFreqDifference) continue;
    squares += (value - mean) * (value - mean);
  }
  result.FreqDifferenceSigma = std::sqrt(squares / (count - 1));
  return result;
}

std::string FreqDifferenceText(double value) {
  if (value == kNoFreqDifference) return "--";
  return platform::FormatFixed(value, 2) + " kHz";
}

std::string ResultLineText(const TFreqDifference& difference) {
  return "f(Laser 1) - f(Laser 2) = " + FreqDifferenceText(difference.FreqDifference) +
         " \u03c3 = " + FreqDifferenceText(difference.FreqDifferenceSigma);
}

}  // namespace stavrik
