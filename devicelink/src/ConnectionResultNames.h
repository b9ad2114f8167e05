#pragma once

#include "devicelink/Phy_Global_Unit.h"

// Short names of the two results, for the link's own sources only.
namespace devicelink {

inline constexpr auto ok = TConnectionError::_ok;
inline constexpr auto error = TConnectionError::_error;

}  // namespace devicelink
