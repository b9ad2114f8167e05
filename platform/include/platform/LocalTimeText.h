#pragma once

// Dates and times in the local time zone, as the programs write them in reports, file names and
// logs.

#include <chrono>
#include <ctime>
#include <string>

namespace platform {

// The calendar parts of `when` in the local time zone.
std::tm LocalCalendar(std::chrono::system_clock::time_point when);

// `when` in the local time zone, written by the strftime `format`: "%Y-%m-%d %H:%M" gives
// "2026-12-17 01:40".
std::string LocalTimeText(std::chrono::system_clock::time_point when, const char* format);

}  // namespace platform
