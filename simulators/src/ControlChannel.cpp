#include "simulators/ControlChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace simulators {

namespace {

// How often, in wall-clock time, a watched regular file is looked at.
constexpr double kFilePollWallSeconds = 0.05;

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

ControlChannel::ControlChannel(EventLoop& loop, const SimulatedClock& clock)
    : loop_(loop), clock_(clock) {}

ControlChannel::~ControlChannel() { close(); }

bool ControlChannel::open(const std::filesystem::path& path, LineHandler handler) {
  close();
  errorText_.clear();
  handler_ = std::move(handler);
  path_ = path;

  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT || ::mkfifo(path.c_str(), 0600) != 0) {
      errorText_ = "control path " + path.string() + ": " + std::strerror(errno);
      return false;
    }
    createdPipe_ = true;
    info.st_mode = S_IFIFO;
  }

  if (S_ISFIFO(info.st_mode)) {
    // Opened for reading and writing, so the pipe never reports end-of-file between writers.
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    isPipe_ = true;
  } else if (S_ISREG(info.st_mode)) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    isPipe_ = false;
    if (fd_ >= 0) ::lseek(fd_, 0, SEEK_END);
  } else {
    errorText_ = "control path " + path.string() + " is neither a named pipe nor a file";
    return false;
  }
  if (fd_ < 0) {
    errorText_ = "control path " + path.string() + ": " + std::strerror(errno);
    if (createdPipe_) ::unlink(path.c_str());
    createdPipe_ = false;
    return false;
  }

  if (isPipe_) {
    loop_.watch(fd_, POLLIN, [this](short) { readAvailable(); });
  } else {
    const double period = kFilePollWallSeconds * clock_.speed();
    pollTimer_ = loop_.every(
        period, [this](double) { pollFile(); }, period);
  }
  return true;
}

void ControlChannel::close() {
  if (fd_ >= 0) {
    if (isPipe_) loop_.unwatch(fd_);
    ::close(fd_);
  }
  if (pollTimer_ != 0) loop_.cancel(pollTimer_);
  if (createdPipe_) ::unlink(path_.c_str());
  fd_ = -1;
  pollTimer_ = 0;
  createdPipe_ = false;
  partialLine_.clear();
}

void ControlChannel::readAvailable() {
  std::array<char, 512> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got <= 0) return;
    consume(buffer.data(), static_cast<std::size_t>(got));
  }
}

void ControlChannel::pollFile() {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return;
  const off_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (info.st_size < position) {  // the file was cut short: start again from its beginning
    ::lseek(fd_, 0, SEEK_SET);
    partialLine_.clear();
  }
  readAvailable();
}

void ControlChannel::consume(const char* data, std::size_t size) {
  partialLine_.append(data, size);
  std::size_t start = 0;
  for (std::size_t end; (end = partialLine_.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = trimmed(partialLine_.substr(start, end - start));
    if (!line.empty() && line.front() != '#' && handler_) handler_(line);
    if (fd_ < 0) return;  // the handler closed the channel
  }
  partialLine_.erase(0, start);
}

}  // namespace simulators
