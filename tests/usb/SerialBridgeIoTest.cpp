#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "UsbFixtures.h"
#include "platform/SerialBridgeLibrary.h"

namespace {

using platform::SerialBridgeHandle;
using platform::SerialBridgeLibrary;
using platform::SerialBridgeStatus;
using usb_test::Eventually;
using usb_test::FakeSystem;
using usb_test::Pty;

constexpr auto kOk = SerialBridgeStatus::ok;

// One bridge "ZR-4400" on ttyUSB0, whose serial line is a pseudo-terminal.
class SerialBridgeIo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(line.valid());
    system.addBridge(0, "ZR-4400", line.slavePath());
    ASSERT_EQ(library.openByDescription("ZR-4400", handle), kOk);
    ASSERT_NE(handle, 0u);
  }

  std::uint32_t queued() {
    std::uint32_t count = 0;
    library.getQueueStatus(handle, count);
    return count;
  }

  Pty line;
  FakeSystem system;
  SerialBridgeLibrary library{system.options()};
  SerialBridgeHandle handle = 0;
};

TEST_F(SerialBridgeIo, OpensRaw8N1At9600AndClaimsTheDeviceForItself) {
  const termios tio = line.slaveTermios();
  EXPECT_EQ(cfgetospeed(&tio), B9600);
  EXPECT_EQ(tio.c_cflag & (CSIZE | CSTOPB | PARENB | CRTSCTS), static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);

  SerialBridgeHandle second = 0;
  EXPECT_EQ(library.openByDescription("ZR-4400", second), SerialBridgeStatus::deviceNotOpened);
  EXPECT_EQ(second, 0u);
  SerialBridgeLibrary otherProgram(system.options());
  EXPECT_EQ(otherProgram.openByDescription("ZR-4400", second), SerialBridgeStatus::deviceNotOpened);

  ASSERT_EQ(library.close(handle), kOk);
  ASSERT_EQ(otherProgram.openByDescription("ZR-4400", second), kOk);
  EXPECT_EQ(otherProgram.close(second), kOk);
}

TEST_F(SerialBridgeIo, AppliesBaudRateAndDataCharacteristics) {
  struct Case {
    std::uint32_t rate;
    speed_t speed;
  };
  for (const Case c : {Case{115200, B115200}, Case{38400, B38400}, Case{9600, B9600}}) {
    ASSERT_EQ(library.setBaudRate(handle, c.rate), kOk);
    const termios tio = line.slaveTermios();
    EXPECT_EQ(cfgetospeed(&tio), c.speed) << c.rate;
    EXPECT_EQ(cfgetispeed(&tio), c.speed) << c.rate;
  }
  EXPECT_EQ(library.setBaudRate(handle, 12345), SerialBridgeStatus::invalidBaudRate);

  ASSERT_EQ(library.setDataCharacteristics(handle, 8, 2, 0), kOk);
  EXPECT_EQ(line.slaveTermios().c_cflag & (CSIZE | CSTOPB | PARENB | PARODD),
            static_cast<tcflag_t>(CS8 | CSTOPB));
  // A pseudo-terminal carries 8 bits without parity only, and says so.
  EXPECT_EQ(library.setDataCharacteristics(handle, 7, 0, 2), SerialBridgeStatus::notSupported);
  ASSERT_EQ(library.setDataCharacteristics(handle, 8, 0, 0), kOk);
  EXPECT_EQ(line.slaveTermios().c_cflag & (CSIZE | CSTOPB | PARENB | PARODD),
            static_cast<tcflag_t>(CS8));
  EXPECT_EQ(library.setDataCharacteristics(handle, 5, 0, 0), SerialBridgeStatus::invalidParameter);
  EXPECT_EQ(library.setDataCharacteristics(handle, 8, 1, 0), SerialBridgeStatus::invalidParameter);
  EXPECT_EQ(library.setDataCharacteristics(handle, 8, 0, 9), SerialBridgeStatus::invalidParameter);
}

TEST_F(SerialBridgeIo, MovesBytesBothWaysAndCountsTheReceiveQueue) {
  std::uint32_t written = 0;
  ASSERT_EQ(library.write(handle, "\xAA\x01\x00\xFF", 4, written), kOk);
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(line.receive(4), std::string("\xAA\x01\x00\xFF", 4));

  EXPECT_EQ(queued(), 0u);
  line.send("hello");
  ASSERT_TRUE(Eventually([&] { return queued() == 5; }));
  char buffer[8] = {};
  std::uint32_t read = 0;
  ASSERT_EQ(library.read(handle, buffer, 5, read), kOk);
  EXPECT_EQ(std::string(buffer, read), "hello");
  EXPECT_EQ(queued(), 0u);
}

TEST_F(SerialBridgeIo, ReadReturnsWhatArrivedByTheTimeout) {
  ASSERT_EQ(library.setTimeouts(handle, 50, 50), kOk);
  char buffer[16] = {};
  std::uint32_t read = 99;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(library.read(handle, buffer, sizeof buffer, read), kOk);
  EXPECT_EQ(read, 0u);

  line.send("abc");
  ASSERT_TRUE(Eventually([&] { return queued() == 3; }));
  ASSERT_EQ(library.read(handle, buffer, sizeof buffer, read), kOk);
  EXPECT_EQ(std::string(buffer, read), "abc");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));  // no hang
}

TEST_F(SerialBridgeIo, WriteHandsOverWhatFitsByTheTimeout) {
  ASSERT_EQ(library.setTimeouts(handle, 50, 50), kOk);
  const std::vector<char> block(1 << 20, 'x');  // far more than the line buffers hold
  std::uint32_t written = 0;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(library.write(handle, block.data(), static_cast<std::uint32_t>(block.size()), written),
            kOk);
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, block.size());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));  // no hang
}

TEST_F(SerialBridgeIo, PurgeEmptiesTheReceiveQueue) {
  line.send("stale bytes");
  ASSERT_TRUE(Eventually([&] { return queued() == 11; }));
  ASSERT_EQ(library.purge(handle, platform::kBridgePurgeRx | platform::kBridgePurgeTx), kOk);
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(line.waiting(), 0);
}

TEST_F(SerialBridgeIo, AHungUpLineFailsEveryTransfer) {
  line.send("xy");
  ASSERT_TRUE(Eventually([&] { return queued() == 2; }));
  line.unplug();

  std::uint32_t count = 99;
  EXPECT_NE(library.getQueueStatus(handle, count), kOk);
  EXPECT_EQ(count, 0u);
  char buffer[4];
  count = 99;
  EXPECT_NE(library.read(handle, buffer, 2, count), kOk);
  EXPECT_EQ(count, 0u);
  count = 99;
  EXPECT_NE(library.write(handle, "z", 1, count), kOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(library.close(handle), kOk);
}

TEST_F(SerialBridgeIo, AClosedHandleFailsCleanlyAndIsNotReused) {
  ASSERT_EQ(library.close(handle), kOk);
  for (const SerialBridgeHandle stale : {handle, SerialBridgeHandle{0}}) {
    std::uint32_t count = 99;
    char buffer[4];
    EXPECT_EQ(library.close(stale), SerialBridgeStatus::invalidHandle);
    EXPECT_EQ(library.getQueueStatus(stale, count), SerialBridgeStatus::invalidHandle);
    EXPECT_EQ(count, 0u);
    count = 99;
    EXPECT_EQ(library.read(stale, buffer, 4, count), SerialBridgeStatus::invalidHandle);
    EXPECT_EQ(count, 0u);
    count = 99;
    EXPECT_EQ(library.write(stale, "a", 1, count), SerialBridgeStatus::invalidHandle);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(library.setBaudRate(stale, 9600), SerialBridgeStatus::invalidHandle);
    EXPECT_EQ(library.setLatencyTimer(stale, 16), SerialBridgeStatus::invalidHandle);
    EXPECT_EQ(library.cyclePort(stale), SerialBridgeStatus::invalidHandle);
  }
  SerialBridgeHandle next = 0;
  ASSERT_EQ(library.openByDescription("ZR-4400", next), kOk);
  EXPECT_NE(next, handle);
}

TEST_F(SerialBridgeIo, WritesTheLatencyTimerToTheDriver) {
  ASSERT_EQ(library.setLatencyTimer(handle, 16), kOk);
  EXPECT_EQ(system.latencyTimer(0), "16\n");
  ASSERT_EQ(library.setLatencyTimer(handle, 5), kOk);
  EXPECT_EQ(system.latencyTimer(0), "5\n");
}

TEST_F(SerialBridgeIo, CyclingPortFailsWithoutAUsbDeviceNode) {
  EXPECT_EQ(library.cyclePort(handle), SerialBridgeStatus::ioError);  // no /dev/bus/usb here
  usb_test::WriteFile(system.dev() / "bus" / "usb" / "001" / "010", "");
  EXPECT_EQ(library.cyclePort(handle), SerialBridgeStatus::ioError);  // not a device node
  std::uint32_t count = 99;
  EXPECT_EQ(library.getQueueStatus(handle, count), kOk);  // still usable
}

TEST(SerialBridgeOpen, NeedsTheExactDescriptionOfATty) {
  FakeSystem system;
  usb_test::WriteFile(system.dev() / "file", "");
  system.addBridge(0, "QMTW", (system.dev() / "file").string());
  system.addBridge(1, "ZR-4400");  // no /dev node
  SerialBridgeLibrary library(system.options());
  struct Case {
    const char* description;
    SerialBridgeStatus status;
  };
  for (const Case c : {Case{"QMTW", SerialBridgeStatus::deviceNotOpened},
                       Case{"ZR-4400", SerialBridgeStatus::deviceNotOpened},
                       Case{"ZR", SerialBridgeStatus::deviceNotFound},
                       Case{"ZR-4400 B", SerialBridgeStatus::deviceNotFound}}) {
    SerialBridgeHandle handle = 7;
    EXPECT_EQ(library.openByDescription(c.description, handle), c.status) << c.description;
    EXPECT_EQ(handle, 0u);
  }
}

TEST(SerialBridgeOpen, PassesOverAClaimedDeviceToAnotherOfTheSameDescription) {
  Pty first;
  Pty second;
  FakeSystem system;
  system.addBridge(0, "ZR-4400", first.slavePath());
  system.addBridge(1, "ZR-4400", second.slavePath());
  SerialBridgeLibrary library(system.options());
  SerialBridgeHandle a = 0;
  SerialBridgeHandle b = 0;
  SerialBridgeHandle c = 0;
  ASSERT_EQ(library.openByDescription("ZR-4400", a), kOk);
  ASSERT_EQ(library.openByDescription("ZR-4400", b), kOk);
  EXPECT_EQ(library.openByDescription("ZR-4400", c), SerialBridgeStatus::deviceNotOpened);

  std::uint32_t written = 0;
  ASSERT_EQ(library.write(b, "2", 1, written), kOk);
  EXPECT_EQ(second.receive(1), "2");
}

TEST(SerialBridgeOpen, ASimulatedDeviceOpensButCannotCycleItsPort) {
  Pty simulator;
  FakeSystem system;
  ASSERT_TRUE(system.registry().add("QMTW simulated", simulator.slavePath()));
  SerialBridgeLibrary library(system.options());
  SerialBridgeHandle handle = 0;
  ASSERT_EQ(library.openByDescription("QMTW simulated", handle), kOk);
  EXPECT_EQ(library.setLatencyTimer(handle, 16), kOk);  // nothing to set
  EXPECT_EQ(library.cyclePort(handle), SerialBridgeStatus::notSupported);
  std::uint32_t version = 0;
  EXPECT_EQ(library.getLibraryVersion(version), kOk);
  EXPECT_EQ(version, platform::kSerialBridgeLibraryVersion);
}

}  // namespace
