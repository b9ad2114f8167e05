#pragma once

#include <cstdint>

#include "devicelink/ConnectionUnit.h"

namespace devicelink {

namespace counter {
// Writes AA 77 register value1 value2. The result of the send is not looked at: a failed send
// shows only as the connection's error state.
void SendFrame(TFrameSink& sink, std::uint8_t register_, std::uint8_t value1, std::uint8_t value2);
}  // namespace counter

namespace controller {
// Writes BB command value1 value2 check.
void SendFrame(TFrameSink& sink, std::uint8_t command, std::uint8_t value1, std::uint8_t value2);
}  // namespace controller

}  // namespace devicelink
