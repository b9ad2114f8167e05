#pragma once

#include <optional>
#include <string>

#include "counterapp/CounterControlUnit.h"

namespace counterapp {

inline constexpr const char* kRecoveryCaption = "Recovery file";

// Once the window is up after a session that ended without a clean exit: says so
// (`uncleanExitText`) and, when that session left a recovery file (`newest`), offers to open
// it; `what` names what the files keep ("measurement", "table"). True when the user chose to
// open the file.
bool OfferRecoveredFile(TCounterView& view, const std::string& uncleanExitText,
                        const std::string& what, const std::optional<std::string>& newest);

}  // namespace counterapp
