#pragma once

#include "../support/TempDir.h"

namespace kelvorn_test {
using test_support::TempDir;
inline constexpr auto* ReadBytes = &test_support::ReadFileBytes;
inline constexpr auto* WriteBytes = &test_support::WriteFileBytes;
}  // namespace kelvorn_test
