#pragma once

// The 4 x 4 comparison table, indexed [column, row]: the column names the component of
// Laser 1, the row the component of Laser 2. From the six pairs of mirrored off-diagonal cells
// it gives the frequency difference of the two lasers.
//
// Sign. The counter measures the positive beat. With Laser 1 at ν_X + δ1 and Laser 2 at
// ν_Y + δ2, and Δ = δ1 - δ2 = f(Laser 1) - f(Laser 2), a cell whose column component X has the
// lower frequency reads |ν_X - ν_Y| - Δ and its mirror reads |ν_X - ν_Y| + Δ. The pair value
// (a - b) / 2, a being the cell whose column is the later (lower-frequency) component, is
// therefore -Δ. The pair values and their σ are kept as they are; the difference shown is their
// mean negated, so that it is f(Laser 1) - f(Laser 2) with its true sign.

#include <array>
#include <string>

#include "stavrik/ComponentsUnit.h"
#include "stavrik/TableItemUnit.h"

namespace stavrik {

// The mark of "no value" of the difference and its σ.
inline constexpr double kNoFreqDifference = -2147483647.0;

inline constexpr const char* kResultLineEmptyText = "f(Laser 1) - f(Laser 2) = -- \u03c3 = --";

class TTable {
 public:
  // Builds the 16 cells: off-diagonal cells visible, each with the expected beat of its pair.
  TTable();

  // Column and row 0 to 3; anything else throws std::out_of_range.
  TTableItem& Item(int column, int row) { return FItems.at(Index(column, row)); }
  const TTableItem& Item(int column, int row) const { return FItems.at(Index(column, row)); }

  // Removes every point of every cell.
  void ClearPoints();

 private:
  static std::size_t Index(int column, int row) {
    const bool inside =
        column >= 0 && column < kComponentCount && row >= 0 && row < kComponentCount;
    return inside ? static_cast<std::size_t>(column * kComponentCount + row)
                  : kComponentCount * kComponentCount;
  }
  std::array<TTableItem, kComponentCount * kComponentCount> FItems;
};

// Pair values in the order (1,0), (2,0), (2,1), (3,0), (3,1), (3,2): (Table[j, l].DeltaF -
// Table[l, j].DeltaF) / 2 in kHz, or kNoFreqDifference when either cell has no point.
std::array<double, 6> PairValues(const TTable& table);

struct TFreqDifference {
  // f(Laser 1) - f(Laser 2) in kHz: the mean of the pair values, negated (see above).
  double FreqDifference = kNoFreqDifference;
  // Standard deviation of the pair values in kHz (divisor k - 1); needs two pairs.
  double FreqDifferenceSigma = kNoFreqDifference;
  // The pair values that have both points (k).
  int PairCount = 0;
};

TFreqDifference CalcFreqDifference(const TTable& table);

// "12.34 kHz", or "--" for kNoFreqDifference. Used by the result line and the report.
std::string FreqDifferenceText(double value);
// "f(Laser 1) - f(Laser 2) = <difference> σ = <sigma>".
std::string ResultLineText(const TFreqDifference& difference);

}  // namespace stavrik
