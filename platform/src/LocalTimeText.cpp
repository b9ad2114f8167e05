#include "platform/LocalTimeText.h"

namespace platform {

std::tm LocalCalendar(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return local;
}

std::string LocalTimeText(std::chrono::system_clock::time_point when, const char* format) {
  const std::tm local = LocalCalendar(when);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

}  // namespace platform
