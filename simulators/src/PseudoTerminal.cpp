#include "simulators/PseudoTerminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace simulators {

PseudoTerminal::~PseudoTerminal() { close(); }

bool PseudoTerminal::fail(const char* step) {
  errorText_ = std::string(step) + ": " + std::strerror(errno);
  close();
  return false;
}

bool PseudoTerminal::open() {
  close();
  errorText_.clear();
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return fail("posix_openpt");
  if (::grantpt(master_) != 0) return fail("grantpt");
  if (::unlockpt(master_) != 0) return fail("unlockpt");
  std::array<char, 128> name{};
  if (::ptsname_r(master_, name.data(), name.size()) != 0) return fail("ptsname");
  slavePath_ = name.data();

  slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return fail("open slave");
  termios settings{};
  if (::tcgetattr(slave_, &settings) != 0) return fail("tcgetattr");
  ::cfmakeraw(&settings);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (::tcsetattr(slave_, TCSANOW, &settings) != 0) return fail("tcsetattr");

  const int flags = ::fcntl(master_, F_GETFL);
  if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) return fail("fcntl");
  return true;
}

void PseudoTerminal::close() {
  if (master_ >= 0) ::close(master_);  // hangs up every open slave descriptor
  if (slave_ >= 0) ::close(slave_);
  master_ = -1;
  slave_ = -1;
  slavePath_.clear();
}

ssize_t PseudoTerminal::read(std::uint8_t* buffer, std::size_t size) {
  if (master_ < 0) {
    errno = EBADF;
    return -1;
  }
  return ::read(master_, buffer, size);
}

ssize_t PseudoTerminal::write(const std::uint8_t* data, std::size_t size) {
  if (master_ < 0) {
    errno = EBADF;
    return -1;
  }
  return ::write(master_, data, size);
}

}  // namespace simulators
