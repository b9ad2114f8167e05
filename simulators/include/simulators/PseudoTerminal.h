#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace simulators {

// One pseudo-terminal pair standing in for a plugged-in serial bridge. The simulator works the
// master side; a program opens the slave path as its serial port.
//
// The endpoint keeps a slave descriptor of its own open while it is open, so the master never
// reads end-of-file or EIO before a program has opened the port, nor between two programs. The
// slave starts in raw mode (no echo, no line editing, no translation). The master is
// non-blocking. close() hangs the line up: a program holding the slave sees POLLHUP and reads
// end-of-file or EIO, as after pulling the cable.
class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Creates a fresh pair (closing an open one first). False with errorText() on failure.
  bool open();
  void close();

  bool isOpen() const { return master_ >= 0; }
  int masterFd() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }
  const std::string& errorText() const { return errorText_; }

  // Non-blocking transfers on the master; the result and errno as for read(2)/write(2).
  ssize_t read(std::uint8_t* buffer, std::size_t size);
  ssize_t write(const std::uint8_t* data, std::size_t size);

 private:
  bool fail(const char* step);

  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  std::string errorText_;
};

}  // namespace simulators
