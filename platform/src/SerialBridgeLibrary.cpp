#include "platform/SerialBridgeLibrary.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "platform/SerialBridgePort.h"

namespace platform {

namespace {

template <typename Operation>
SerialBridgeStatus guarded(Operation&& operation) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return SerialBridgeStatus::insufficientResources;
  } catch (const std::exception&) {
    return SerialBridgeStatus::otherError;
  }
}

}  // namespace

SerialBridgeLibrary::SerialBridgeLibrary(SerialBridgeOptions options)
    : options_(std::move(options)) {}

SerialBridgeLibrary::~SerialBridgeLibrary() {
  for (auto& [handle, port] : ports_) port->close();
}

std::shared_ptr<SerialBridgePort> SerialBridgeLibrary::port(SerialBridgeHandle handle) {
  std::lock_guard lock(mutex_);
  const auto it = ports_.find(handle);
  return it == ports_.end() ? nullptr : it->second;
}

SerialBridgeStatus SerialBridgeLibrary::createDeviceInfoList(std::uint32_t& count) {
  count = 0;
  return guarded([&] {
    auto devices = listSerialBridgeDevices(options_.sysfsRoot, options_.devRoot, options_.registry);
    std::lock_guard lock(mutex_);
    snapshot_ = std::move(devices);
    count = static_cast<std::uint32_t>(snapshot_.size());
    return SerialBridgeStatus::ok;
  });
}

SerialBridgeStatus SerialBridgeLibrary::getDeviceInfoList(std::span<SerialBridgeDeviceInfo> table,
                                                          std::uint32_t& count) {
  count = 0;
  std::lock_guard lock(mutex_);
  const std::size_t n = std::min(table.size(), snapshot_.size());
  for (std::size_t i = 0; i < n; ++i) {
    SerialBridgeDeviceInfo& record = table[i];
    record = SerialBridgeDeviceInfo{};
    const std::string& description = snapshot_[i].description;
    std::memcpy(record.description, description.data(),
                std::min(description.size(), sizeof record.description - 1));
  }
  count = static_cast<std::uint32_t>(n);
  return SerialBridgeStatus::ok;
}

SerialBridgeStatus SerialBridgeLibrary::openByDescription(const char* description,
                                                          SerialBridgeHandle& handle) {
  handle = 0;
  if (description == nullptr) return SerialBridgeStatus::invalidParameter;
  return guarded([&] {
    const std::string wanted = truncateDescription(description);
    bool found = false;
    for (const auto& device :
         listSerialBridgeDevices(options_.sysfsRoot, options_.devRoot, options_.registry)) {
      if (device.description != wanted) continue;
      found = true;
      std::shared_ptr<SerialBridgePort> opened;
      if (SerialBridgePort::open(device, opened) != SerialBridgeStatus::ok) continue;
      std::lock_guard lock(mutex_);
      handle = nextHandle_++;
      if (nextHandle_ == 0) nextHandle_ = 1;
      ports_.emplace(handle, std::move(opened));
      return SerialBridgeStatus::ok;
    }
    return found ? SerialBridgeStatus::deviceNotOpened : SerialBridgeStatus::deviceNotFound;
  });
}

SerialBridgeStatus SerialBridgeLibrary::setBaudRate(SerialBridgeHandle handle,
                                                    std::uint32_t baudRate) {
  const auto p = port(handle);
  return p ? p->setBaudRate(baudRate) : SerialBridgeStatus::invalidHandle;
}

SerialBridgeStatus SerialBridgeLibrary::setDataCharacteristics(SerialBridgeHandle handle,
                                                               std::uint8_t wordLength,
                                                               std::uint8_t stopBits,
                                                               std::uint8_t parity) {
  const auto p = port(handle);
  return p ? p->setDataCharacteristics(wordLength, stopBits, parity)
           : SerialBridgeStatus::invalidHandle;
}

SerialBridgeStatus SerialBridgeLibrary::setTimeouts(SerialBridgeHandle handle, std::uint32_t readMs,
                                                    std::uint32_t writeMs) {
  const auto p = port(handle);
  return p ? p->setTimeouts(readMs, writeMs) : SerialBridgeStatus::invalidHandle;
}

SerialBridgeStatus SerialBridgeLibrary::purge(SerialBridgeHandle handle, std::uint32_t mask) {
  const auto p = port(handle);
  return p ? p->purge(mask) : SerialBridgeStatus::invalidHandle;
}

SerialBridgeStatus SerialBridgeLibrary::setLatencyTimer(SerialBridgeHandle handle,
                                                        std::uint8_t ms) {
  const auto p = port(handle);
  return p ? p->setLatencyTimer(ms) : SerialBridgeStatus::invalidHandle;
}

SerialBridgeStatus SerialBridgeLibrary::getQueueStatus(SerialBridgeHandle handle,
                                                       std::uint32_t& count) {
  count = 0;
  const auto p = port(handle);
  return p ? p->getQueueStatus(count) : SerialBridgeStatus::invalidHandle;
}

SerialBridgeStatus SerialBridgeLibrary::read(SerialBridgeHandle handle, void* buffer,
                                             std::uint32_t size, std::uint32_t& bytesRead) {
  bytesRead = 0;
  const auto p = port(handle);
  return p ? p->read(buffer, size, bytesRead) : SerialBridgeStatus::invalidHandle;
}

SerialBridgeStatus SerialBridgeLibrary::write(SerialBridgeHandle handle, const void* buffer,
                                              std::uint32_t size, std::uint32_t& bytesWritten) {
  bytesWritten = 0;
  const auto p = port(handle);
  return p ? p->write(buffer, size, bytesWritten) : SerialBridgeStatus::invalidHandle;
}

SerialBridgeStatus SerialBridgeLibrary::close(SerialBridgeHandle handle) {
  std::shared_ptr<SerialBridgePort> p;
  {
    std::lock_guard lock(mutex_);
    const auto it = ports_.find(handle);
    if (it == ports_.end()) return SerialBridgeStatus::invalidHandle;
    p = std::move(it->second);
    ports_.erase(it);
  }
  return p->close();
}

SerialBridgeStatus SerialBridgeLibrary::cyclePort(SerialBridgeHandle handle) {
  const auto p = port(handle);
  return p ? guarded([&] { return p->cyclePort(options_.devRoot); })
           : SerialBridgeStatus::invalidHandle;
}

SerialBridgeStatus SerialBridgeLibrary::getLibraryVersion(std::uint32_t& version) {
  version = kSerialBridgeLibraryVersion;
  return SerialBridgeStatus::ok;
}

}  // namespace platform
