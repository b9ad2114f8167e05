#include "counterapp/UnsavedWorkUnit.h"

#include <filesystem>
#include <utility>

namespace counterapp {

TUnsavedWork::TUnsavedWork(std::string untitledName, std::string caption)
    : FUntitledName(std::move(untitledName)), FCaption(std::move(caption)) {}

void TUnsavedWork::SetFileName(const std::string& fileName) { FFileName = fileName; }

std::string TUnsavedWork::PromptText() const {
  if (FFileName.empty()) return "Save changes to " + FUntitledName + "?";
  return "Save changes to \"" + std::filesystem::path(FFileName).filename().string() + "\"?";
}

TDropDecision TUnsavedWork::ConfirmDrop(bool unsaved, TSaveChangesView& view,
                                        const std::function<bool()>& save) const {
  if (!unsaved) return TDropDecision::_nothingToAsk;
  switch (view.AskSaveChanges(PromptText(), FCaption)) {
    case TSaveChangesAnswer::_save:
      return save() ? TDropDecision::_saved : TDropDecision::_kept;
    case TSaveChangesAnswer::_discard:
      return TDropDecision::_discarded;
    case TSaveChangesAnswer::_cancel:
      break;
  }
  return TDropDecision::_kept;
}

bool TUnsavedWork::CloseQuery(TDropDecision decision) {
  FDiscardedAtClose = decision == TDropDecision::_discarded;
  return MayProceed(decision);
}

}  // namespace counterapp
