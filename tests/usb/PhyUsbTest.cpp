#include "devicelink/Phy_USB_Unit.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "UsbFixtures.h"
#include "devicelink/D2XX_Unit.h"
#include "devicelink/DeviceFamilyUnit.h"

namespace {

using devicelink::Cardinal;
using devicelink::DeviceFamily;
using devicelink::TConnectionError;
using devicelink::TConnectionType;
using devicelink::TDeviceID;
using devicelink::TDevicesIDList;
using devicelink::TUSBConnection;
using platform::SerialBridgeStatus;
using usb_test::Eventually;
using usb_test::FakeSystem;
using usb_test::Pty;

constexpr auto kOk = TConnectionError::_ok;
constexpr auto kError = TConnectionError::_error;

TDeviceID Device(const std::string& name) {
  return TDeviceID(TConnectionType::_usb, name, 111111, "", "");
}

std::vector<std::string> Names(const TDevicesIDList& list) {
  std::vector<std::string> names;
  list.DevicesListToStringList(names);
  return names;
}

// The library of a fake system, with one step that can be made to fail.
class ScriptedLibrary : public platform::SerialBridgeLibrary {
 public:
  enum class Step { none, list, listThrows, baudRate, dataCharacteristics, timeouts, purge };

  ScriptedLibrary(const FakeSystem& system, Step failing, std::uint32_t version = 0)
      : SerialBridgeLibrary(system.options()), failing_(failing), version_(version) {}

  SerialBridgeStatus createDeviceInfoList(std::uint32_t& count) override {
    if (failing_ == Step::list) return SerialBridgeStatus::otherError;
    return SerialBridgeLibrary::createDeviceInfoList(count);
  }
  SerialBridgeStatus getDeviceInfoList(std::span<platform::SerialBridgeDeviceInfo> table,
                                       std::uint32_t& count) override {
    if (failing_ == Step::listThrows) throw std::runtime_error("list");
    return SerialBridgeLibrary::getDeviceInfoList(table, count);
  }
  SerialBridgeStatus setBaudRate(platform::SerialBridgeHandle h, std::uint32_t rate) override {
    if (failing_ == Step::baudRate) return SerialBridgeStatus::ioError;
    return SerialBridgeLibrary::setBaudRate(h, rate);
  }
  SerialBridgeStatus setDataCharacteristics(platform::SerialBridgeHandle h, std::uint8_t bits,
                                            std::uint8_t stop, std::uint8_t parity) override {
    if (failing_ == Step::dataCharacteristics) return SerialBridgeStatus::ioError;
    return SerialBridgeLibrary::setDataCharacteristics(h, bits, stop, parity);
  }
  SerialBridgeStatus setTimeouts(platform::SerialBridgeHandle h, std::uint32_t r,
                                 std::uint32_t w) override {
    if (failing_ == Step::timeouts) return SerialBridgeStatus::ioError;
    return SerialBridgeLibrary::setTimeouts(h, r, w);
  }
  SerialBridgeStatus purge(platform::SerialBridgeHandle h, std::uint32_t mask) override {
    if (failing_ == Step::purge) return SerialBridgeStatus::ioError;
    return SerialBridgeLibrary::purge(h, mask);
  }
  SerialBridgeStatus getLibraryVersion(std::uint32_t& version) override {
    if (version_ == 0) return SerialBridgeStatus::otherError;
    version = version_;
    return SerialBridgeStatus::ok;
  }

 private:
  Step failing_;
  std::uint32_t version_;
};

std::shared_ptr<platform::SerialBridgeLibrary> LibraryOf(const FakeSystem& system) {
  return std::make_shared<platform::SerialBridgeLibrary>(system.options());
}

// --- Listing -------------------------------------------------------------------------------

TEST(TUSBConnectionList, ListsEveryDeviceWhoseDescriptionContainsTheFamilyFilter) {
  struct Case {
    const DeviceFamily& family;
    std::vector<std::string> expected;
  };
  FakeSystem system;
  system.addBridge(0, "ZR-4400");
  system.addBridge(1, "ZR-4400 B");
  system.addBridge(2, "zr-4400");
  system.addBridge(3, "QMTW");
  system.addBridge(4, "Laser QMTW-2");
  Pty simulator;
  ASSERT_TRUE(system.registry().add("ZR-4400 simulated", simulator.slavePath()));

  for (const Case& c :
       {Case{devicelink::kCounterFamily, {"before", "ZR-4400", "ZR-4400 B", "ZR-4400 simulated"}},
        Case{devicelink::kControllerFamily, {"before", "QMTW", "Laser QMTW-2"}}}) {
    TUSBConnection usb(c.family, LibraryOf(system));
    TDevicesIDList list;
    list.Add(std::make_unique<TDeviceID>(Device("before")));  // appended to, not cleared

    ASSERT_EQ(usb.IOEnumDevices(list), kOk);
    EXPECT_EQ(Names(list), c.expected);
    for (std::size_t i = 1; i < list.Count(); ++i) {
      EXPECT_EQ(list[i], Device(list[i].fullName));  // _usb, 111111, no radio, no address
    }
  }
}

TEST(TUSBConnectionList, NothingAttachedIsAnEmptySuccess) {
  FakeSystem system;
  TUSBConnection usb(devicelink::kCounterFamily, LibraryOf(system));
  TDevicesIDList list;
  EXPECT_EQ(usb.IOEnumDevices(list), kOk);
  EXPECT_EQ(list.Count(), 0u);
}

TEST(TUSBConnectionList, ALibraryFailureOrExceptionIsAnError) {
  FakeSystem system;
  system.addBridge(0, "ZR-4400");
  for (const auto step : {ScriptedLibrary::Step::list, ScriptedLibrary::Step::listThrows}) {
    TUSBConnection usb(devicelink::kCounterFamily, std::make_shared<ScriptedLibrary>(system, step));
    TDevicesIDList list;
    EXPECT_EQ(usb.IOEnumDevices(list), kError);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(usb.IOConnect(Device("ZR-4400")), kError);
    EXPECT_EQ(usb.USBHandle(), 0u);
  }
}

// --- Opening -------------------------------------------------------------------------------

struct FamilyCase {
  std::string label;
  const DeviceFamily& family;
  std::string description;  // of the attached bridge
  std::string name;         // the identity asked for
  speed_t speed;
};

// Keeps the parameter out of the test's listed name.
void PrintTo(const FamilyCase& c, std::ostream* out) { *out << c.label; }

class TUSBConnectionOpen : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(TUSBConnectionOpen, OpensTheBridgeContainingTheNameAndConfiguresIt) {
  const FamilyCase& c = GetParam();
  Pty line;
  FakeSystem system;
  system.addBridge(0, c.description, line.slavePath());
  line.send("left over");
  ASSERT_TRUE(Eventually([&] { return line.waiting() == 9; }));
  TUSBConnection usb(c.family, LibraryOf(system));

  ASSERT_EQ(usb.IOConnect(Device(c.name)), kOk);

  EXPECT_NE(usb.USBHandle(), 0u);
  const termios tio = line.slaveTermios();
  EXPECT_EQ(cfgetospeed(&tio), c.speed);
  EXPECT_EQ(cfgetispeed(&tio), c.speed);
  EXPECT_EQ(tio.c_cflag & (CSIZE | CSTOPB | PARENB | CRTSCTS), static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(system.latencyTimer(0), "16\n");
  Cardinal waiting = 99;
  EXPECT_EQ(usb.IOGetReadDataCount(waiting), kOk);
  EXPECT_EQ(waiting, 0u);  // purged
  EXPECT_EQ(line.waiting(), 0);
}

INSTANTIATE_TEST_SUITE_P(Families, TUSBConnectionOpen,
                         ::testing::Values(FamilyCase{"Counter", devicelink::kCounterFamily,
                                                      "ZR-4400 B", "ZR-4400", B115200},
                                           FamilyCase{"Controller", devicelink::kControllerFamily,
                                                      "QMTW", "QMTW", B38400}),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) {
                           return info.param.label;
                         });

TEST(TUSBConnection, MovesBytesBothWays) {
  Pty line;
  FakeSystem system;
  system.addBridge(0, "QMTW", line.slavePath());
  TUSBConnection usb(devicelink::kControllerFamily, LibraryOf(system));
  ASSERT_EQ(usb.IOConnect(Device("QMTW")), kOk);

  Cardinal size = 5;
  ASSERT_EQ(usb.IOWrite("\xBB\x01\x02\x03\x41", size), kOk);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(line.receive(5), "\xBB\x01\x02\x03\x41");

  line.send("\xAA\x10\x20\x30\x06");
  Cardinal waiting = 0;
  ASSERT_TRUE(Eventually([&] { return usb.IOGetReadDataCount(waiting) == kOk && waiting == 5; }));
  char buffer[5] = {};
  size = waiting;
  ASSERT_EQ(usb.IORead(buffer, size), kOk);
  EXPECT_EQ(std::string(buffer, size), "\xAA\x10\x20\x30\x06");
}

TEST(TUSBConnection, AnUnpluggedDeviceFailsTheNextCall) {
  Pty line;
  FakeSystem system;
  system.addBridge(0, "ZR-4400", line.slavePath());
  TUSBConnection usb(devicelink::kCounterFamily, LibraryOf(system));
  ASSERT_EQ(usb.IOConnect(Device("ZR-4400")), kOk);
  line.unplug();

  Cardinal size = 99;
  EXPECT_EQ(usb.IOGetReadDataCount(size), kError);
  EXPECT_EQ(size, 0u);
  char buffer[4];
  size = 4;
  EXPECT_EQ(usb.IORead(buffer, size), kError);
  EXPECT_EQ(size, 0u);
  size = 4;
  EXPECT_EQ(usb.IOWrite("abcd", size), kError);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(usb.IODisconnect(), kOk);
}

TEST(TUSBConnection, NothingToOpenIsAnErrorAndLeavesNoHandle) {
  FakeSystem system;
  system.addBridge(0, "ZR-4400");  // listed, but no tty behind it
  system.addBridge(1, "QMTW");
  TUSBConnection usb(devicelink::kCounterFamily, LibraryOf(system));
  for (const std::string name : {"ZR-4400", "ZR-4400 B", "Unknown"}) {
    EXPECT_EQ(usb.IOConnect(Device(name)), kError) << name;
    EXPECT_EQ(usb.USBHandle(), 0u);
  }
  Cardinal size = 99;
  EXPECT_EQ(usb.IOGetReadDataCount(size), kError);
  EXPECT_EQ(size, 0u);
}

TEST(TUSBConnection, AnInstrumentServesOneConnectionAtATime) {
  Pty line;
  FakeSystem system;
  system.addBridge(0, "ZR-4400", line.slavePath());
  TUSBConnection first(devicelink::kCounterFamily, LibraryOf(system));
  TUSBConnection second(devicelink::kCounterFamily, LibraryOf(system));
  ASSERT_EQ(first.IOConnect(Device("ZR-4400")), kOk);

  EXPECT_EQ(second.IOConnect(Device("ZR-4400")), kError);
  EXPECT_EQ(second.USBHandle(), 0u);

  EXPECT_EQ(first.IODisconnect(), kOk);
  EXPECT_EQ(second.IOConnect(Device("ZR-4400")), kOk);
}

TEST(TUSBConnection, StopsAtTheFirstDeviceItOpens) {
  Pty a;
  Pty b;
  FakeSystem system;
  system.addBridge(0, "ZR-4400 A", a.slavePath());
  system.addBridge(1, "ZR-4400 B", b.slavePath());
  auto library = LibraryOf(system);
  TUSBConnection usb(devicelink::kCounterFamily, library);
  ASSERT_EQ(usb.IOConnect(Device("ZR-4400")), kOk);

  platform::SerialBridgeHandle other = 0;
  EXPECT_EQ(library->openByDescription("ZR-4400 A", other), SerialBridgeStatus::deviceNotOpened);
  EXPECT_EQ(library->openByDescription("ZR-4400 B", other), SerialBridgeStatus::ok);
}

TEST(TUSBConnection, ConnectingAgainReleasesTheEarlierHandle) {
  Pty line;
  FakeSystem system;
  system.addBridge(0, "ZR-4400", line.slavePath());
  TUSBConnection usb(devicelink::kCounterFamily, LibraryOf(system));
  ASSERT_EQ(usb.IOConnect(Device("ZR-4400")), kOk);
  const auto earlier = usb.USBHandle();
  ASSERT_EQ(usb.IOConnect(Device("ZR-4400")), kOk);
  EXPECT_NE(usb.USBHandle(), earlier);
}

TEST(TUSBConnection, AFailedConfigurationClosesTheDevice) {
  using Step = ScriptedLibrary::Step;
  Pty line;
  FakeSystem system;
  system.addBridge(0, "ZR-4400", line.slavePath());
  for (const auto step : {Step::baudRate, Step::dataCharacteristics, Step::timeouts, Step::purge}) {
    usb_test::WriteFile(system.sysfs() / "devices" / "pci0000:00" / "usb1" / "1-0" / "1-0:1.0" /
                            "ttyUSB0" / "latency_timer",
                        "1\n");
    TUSBConnection usb(devicelink::kCounterFamily, std::make_shared<ScriptedLibrary>(system, step));

    EXPECT_EQ(usb.IOConnect(Device("ZR-4400")), kError);
    EXPECT_EQ(usb.USBHandle(), 0u);
    EXPECT_EQ(system.latencyTimer(0), "16\n");  // set whatever the outcome

    TUSBConnection other(devicelink::kCounterFamily, LibraryOf(system));
    EXPECT_EQ(other.IOConnect(Device("ZR-4400")), kOk);  // the device was released
  }
}

TEST(TUSBConnection, DisconnectingTwiceSucceedsBothTimes) {
  Pty line;
  FakeSystem system;
  system.addBridge(0, "ZR-4400", line.slavePath());
  auto library = LibraryOf(system);
  TUSBConnection usb(devicelink::kCounterFamily, library);
  EXPECT_EQ(usb.IODisconnect(), kOk);  // nothing open
  ASSERT_EQ(usb.IOConnect(Device("ZR-4400")), kOk);

  EXPECT_EQ(usb.IODisconnect(), kOk);
  EXPECT_EQ(usb.USBHandle(), 0u);
  EXPECT_EQ(usb.IODisconnect(), kOk);
  platform::SerialBridgeHandle other = 0;
  EXPECT_EQ(library->openByDescription("ZR-4400", other), SerialBridgeStatus::ok);
}

TEST(TUSBConnection, DestroyingAConnectionReleasesItsDevice) {
  Pty line;
  FakeSystem system;
  system.addBridge(0, "ZR-4400", line.slavePath());
  auto library = LibraryOf(system);
  {
    TUSBConnection usb(devicelink::kCounterFamily, library);
    ASSERT_EQ(usb.IOConnect(Device("ZR-4400")), kOk);
  }
  platform::SerialBridgeHandle other = 0;
  EXPECT_EQ(library->openByDescription("ZR-4400", other), SerialBridgeStatus::ok);
}

TEST(TUSBConnection, ResetNeedsAUsbDeviceItMayReset) {
  Pty bridgeLine;
  Pty simulator;
  FakeSystem system;
  system.addBridge(0, "ZR-4400", bridgeLine.slavePath());
  ASSERT_TRUE(system.registry().add("QMTW simulated", simulator.slavePath()));

  TUSBConnection counter(devicelink::kCounterFamily, LibraryOf(system));
  EXPECT_EQ(counter.IOReset(), kOk);  // nothing open, nothing to reset
  ASSERT_EQ(counter.IOConnect(Device("ZR-4400")), kOk);
  EXPECT_EQ(counter.IOReset(), kError);  // no USB device node in the fake tree

  TUSBConnection controller(devicelink::kControllerFamily, LibraryOf(system));
  ASSERT_EQ(controller.IOConnect(Device("QMTW simulated")), kOk);
  EXPECT_EQ(controller.IOReset(), kError);  // a pseudo-terminal has no port to cycle
  Cardinal size = 99;
  EXPECT_EQ(controller.IOGetReadDataCount(size), kOk);  // and stays open
}

TEST(TUSBConnection, LatencySettersWriteTheDriverTimer) {
  Pty line;
  FakeSystem system;
  system.addBridge(0, "ZR-4400", line.slavePath());
  TUSBConnection usb(devicelink::kCounterFamily, LibraryOf(system));
  ASSERT_EQ(usb.IOConnect(Device("ZR-4400")), kOk);
  usb.SetLowLatencyTimer();
  EXPECT_EQ(system.latencyTimer(0), "5\n");
  usb.SetHighLatencyTimer();
  EXPECT_EQ(system.latencyTimer(0), "20\n");
  usb.SetDefaultLatencyTimer();
  EXPECT_EQ(system.latencyTimer(0), "16\n");
}

TEST(TUSBConnection, DriverVersionNamesTheLibraryNumber) {
  FakeSystem system;
  struct Case {
    std::uint32_t reported;  // 0: the call fails
    std::string expected;
  };
  for (const Case& c :
       {Case{197141, "FTDI dll version: 197141"}, Case{0xFFFFFFFF, "FTDI dll version: 4294967295"},
        Case{0, "FTDI dll version: 0"}}) {
    TUSBConnection usb(
        devicelink::kCounterFamily,
        std::make_shared<ScriptedLibrary>(system, ScriptedLibrary::Step::none, c.reported));
    EXPECT_EQ(usb.IOGetDriverVersion(), c.expected);
  }
  TUSBConnection standard(devicelink::kCounterFamily, LibraryOf(system));
  EXPECT_EQ(standard.IOGetDriverVersion(),
            "FTDI dll version: " + std::to_string(platform::kSerialBridgeLibraryVersion));
}

TEST(TUSBConnection, ProgramsShareTheProcessWideLibraryUnlessToldOtherwise) {
  FakeSystem system;
  system.addBridge(0, "QMTW");
  const auto previous = devicelink::DefaultSerialBridgeLibrary();
  devicelink::SetDefaultSerialBridgeLibrary(LibraryOf(system));

  TUSBConnection usb(devicelink::kControllerFamily);
  TDevicesIDList list;
  EXPECT_EQ(usb.IOEnumDevices(list), kOk);
  EXPECT_EQ(Names(list), std::vector<std::string>{"QMTW"});

  devicelink::SetDefaultSerialBridgeLibrary(previous);
  EXPECT_EQ(devicelink::DefaultSerialBridgeLibrary(), previous);
}

}  // namespace
