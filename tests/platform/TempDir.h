#pragma once

#include "../support/TempDir.h"

namespace platform_test {
using test_support::TempDir;
inline constexpr auto* ReadWholeFile = &test_support::ReadFileBytes;
inline constexpr auto* WriteWholeFile = &test_support::WriteFileBytes;
}  // namespace platform_test
