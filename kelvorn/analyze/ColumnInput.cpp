#include "ColumnInput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "kelvorn/RegularFileUnit.h"
#include "platform/NumberText.h"

namespace kelvorn::analyze {

namespace {

constexpr std::size_t kLongestLine = 65536;
constexpr double kLargestSample = 4294967295.0;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Without the line end's carriage return and the comment.
std::string_view Content(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return Trimmed(line.substr(0, line.find('#')));
}

}  // namespace

bool ColumnField(std::string_view line, int column, std::string_view& field) {
  line = Content(line);
  if (line.find(',') != std::string_view::npos) {
    // Comma-separated: empty fields count.
    for (int c = 1;; ++c) {
      const std::size_t comma = line.find(',');
      if (c == column) {
        field = Trimmed(line.substr(0, comma));
        return true;
      }
      if (comma == std::string_view::npos) return false;
      line.remove_prefix(comma + 1);
    }
  }
  for (int c = 1;; ++c) {
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (line.empty()) return false;
    std::size_t end = 0;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    if (c == column) {
      field = line.substr(0, end);
      return true;
    }
    line.remove_prefix(end);
  }
}

void TColumnParser::Line(std::string_view line) {
  ++FLineNumber;
  if (Content(line).empty()) return;
  std::string_view field;
  const std::optional<double> value =
      ColumnField(line, FColumn, field) ? platform::ParseNumber(field) : std::nullopt;
  const bool first = !FContentSeen;
  FContentSeen = true;
  if (value) {
    FData.Values.push_back(*value);
  } else if (first) {
    FData.HeaderSkipped = true;
  } else {
    if (FData.UnreadableLines++ == 0) FData.FirstUnreadableLine = FLineNumber;
  }
}

TColumnReadResult ReadColumnFile(const std::string& name, int column, TColumnData& data) {
  int descriptor = STDIN_FILENO;
  TRegularFile file;
  if (name != "-") {
    const TOpenFailure failure = file.Open(name);
    if (failure == TOpenFailure::open) return {std::strerror(errno)};
    if (failure != TOpenFailure::none) return {"not a regular file"};
    descriptor = file.Descriptor();
  }
  TColumnParser parser(column);
  TColumnReadResult result;
  std::string pending;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const long count = ReadSome(descriptor, buffer.data(), buffer.size());
    if (count < 0) {
      result.Error = std::strerror(errno);
      break;
    }
    if (count == 0) {
      if (!pending.empty()) parser.Line(pending);
      break;
    }
    std::string_view chunk(buffer.data(), static_cast<std::size_t>(count));
    for (std::size_t end = chunk.find('\n'); end != std::string_view::npos;
         end = chunk.find('\n')) {
      if (pending.empty()) {
        if (end > kLongestLine) break;
        parser.Line(chunk.substr(0, end));
      } else {
        pending.append(chunk.substr(0, end));
        if (pending.size() > kLongestLine) break;
        parser.Line(pending);
        pending.clear();
      }
      chunk.remove_prefix(end + 1);
    }
    pending.append(chunk.substr(0, std::min(chunk.size(), kLongestLine + 1)));
    if (pending.size() > kLongestLine || chunk.find('\n') != std::string_view::npos) {
      result.Error = "has a line longer than 65536 characters";
      break;
    }
  }
  if (result.Ok()) data = std::move(parser.Data());
  return result;
}

TColumnSeries ToStabilitySeries(const std::vector<double>& values, TDataKind data,
                                double sampleInterval, double nominalFrequencyHz) {
  std::vector<double> phaseRates;
  if (data == TDataKind::phase) {
    for (std::size_t i = 1; i < values.size(); ++i) {
      phaseRates.push_back((values[i] - values[i - 1]) / sampleInterval);
    }
  }
  const std::vector<double>& frequencies = data == TDataKind::phase ? phaseRates : values;
  TColumnSeries result;
  result.Series.Reserve(frequencies.size());
  const double nominal = data == TDataKind::frequency ? nominalFrequencyHz : 1.0;

  // The typical change from one value to the next: the median, which a few wild values do not
  // move.
  if (frequencies.size() > 1) {
    std::vector<double> changes;
    changes.reserve(frequencies.size() - 1);
    for (std::size_t i = 1; i < frequencies.size(); ++i) {
      changes.push_back(std::fabs(frequencies[i] - frequencies[i - 1]));
    }
    auto middle = changes.begin() + static_cast<std::ptrdiff_t>(changes.size() / 2);
    std::nth_element(changes.begin(), middle, changes.end());
    result.ValueScatter = *middle;
  }

  const auto [low, high] = std::minmax_element(frequencies.begin(), frequencies.end());
  const bool wholeHertz = data == TDataKind::frequency &&
                          std::all_of(frequencies.begin(), frequencies.end(), [](double v) {
                            return v >= 0 && v <= kLargestSample && std::trunc(v) == v;
                          });
  double offset = 0;
  if (!wholeHertz && !frequencies.empty()) {
    offset = *low;
    const double step = *high / kLargestSample - *low / kLargestSample;  // never overflows
    result.Step = step > 0 ? step : 1.0;
    result.Rounded = step > 0;
  }
  result.Divisor = nominal / result.Step;

  std::vector<TSample> samples;
  samples.reserve(std::min<std::size_t>(frequencies.size(), 4096));
  const auto flush = [&]() {
    result.Series.Append(samples.data(), samples.size());
    samples.clear();
  };
  for (double v : frequencies) {
    const double steps = std::round((v - offset) / result.Step);
    samples.push_back(static_cast<TSample>(std::clamp(steps, 0.0, kLargestSample)));
    if (samples.size() == 4096) flush();
  }
  flush();
  return result;
}

bool RoundingVisible(const TColumnSeries& series) {
  // Rounding adds white noise of Step / sqrt(12) to every value; it must stay below 0.1 % of the
  // typical change between values (about the values' own scatter for white noise).
  return series.Rounded && series.Step / std::sqrt(12.0) > 1e-3 * series.ValueScatter;
}

}  // namespace kelvorn::analyze
