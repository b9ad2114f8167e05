#pragma once

#include <optional>
#include <string>
#include <utility>

#include "counterapp/CounterControlUnit.h"

namespace counterapp {

inline constexpr const char* kRecoveryCaption = "Recovery file";

// Once the window is up after a session that ended without a clean exit: says so
// (`uncleanExitText`) and, when that session left a recovery file (`newest`), offers to open
// it; `what` names what the files keep ("measurement", "table"). True when the user chose to
// open the file.
bool OfferRecoveredFile(TCounterView& view, const std::string& uncleanExitText,
                        const std::string& what, const std::optional<std::string>& newest);

// The offer of a recovery file once the window is up, after a session that did not end cleanly;
// made at most once per session.
class TRecoveryOffer {
 public:
  TRecoveryOffer(std::string uncleanExitText, std::string what)
      : FUncleanExitText(std::move(uncleanExitText)), FWhat(std::move(what)) {}

  // The session started; `previousUnclean`: the one before did not end cleanly.
  void SessionStarted(bool previousUnclean) { FDue = previousUnclean; }

  // When due: OfferRecoveredFile on the newest of `recovery`'s files. The file the user chose
  // to open.
  template <typename TRecovery>
  std::optional<std::string> Offer(TCounterView& view, const TRecovery& recovery) {
    if (!FDue) return std::nullopt;
    FDue = false;
    std::optional<std::string> newest = recovery.NewestFile();
    if (!OfferRecoveredFile(view, FUncleanExitText, FWhat, newest)) return std::nullopt;
    return newest;
  }

 private:
  std::string FUncleanExitText;
  std::string FWhat;
  bool FDue = false;
};

}  // namespace counterapp
