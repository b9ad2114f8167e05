#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "simulators/EventLoop.h"

namespace simulators {

// Text commands from outside a running simulator, one per line, through a path:
//  - a path that does not exist becomes a named pipe (mode 0600), removed again on close();
//    write lines into it (echo unplug > PATH);
//  - an existing named pipe is read as it is;
//  - an existing regular file is watched for appended lines (lines present at open are
//    skipped; a file cut short is read again from its start).
// Empty lines and lines starting with "#" are skipped; surrounding blanks are removed.
// Open, use and close on the loop thread (or before the loop starts).
class ControlChannel {
 public:
  using LineHandler = std::function<void(const std::string& line)>;

  ControlChannel(EventLoop& loop, const SimulatedClock& clock);
  ~ControlChannel();
  ControlChannel(const ControlChannel&) = delete;
  ControlChannel& operator=(const ControlChannel&) = delete;

  bool open(const std::filesystem::path& path, LineHandler handler);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  const std::string& errorText() const { return errorText_; }

 private:
  void readAvailable();
  void pollFile();
  void consume(const char* data, std::size_t size);

  EventLoop& loop_;
  const SimulatedClock& clock_;
  LineHandler handler_;
  std::filesystem::path path_;
  int fd_ = -1;
  bool isPipe_ = false;
  bool createdPipe_ = false;
  EventLoop::TimerId pollTimer_ = 0;
  std::string partialLine_;
  std::string errorText_;
};

}  // namespace simulators
