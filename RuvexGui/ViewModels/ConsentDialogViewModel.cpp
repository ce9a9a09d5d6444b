/*
 * Holds the dialog's choices, which the setters change through SetProperty under a property name,
 * and turns them into a ConsentResult at the end. The agreement tick is not part of that result.
 */
#include "RuvexGui/ViewModels/ConsentDialogViewModel.h"

#include <algorithm>

namespace Ruvex::Gui {

ConsentDialogViewModel::ConsentDialogViewModel(std::string_view eulaText, std::string_view language)
    : eulaText_(std::string(eulaText) + "\n\n") {
  const auto found = std::find(LanguageCodes.begin(), LanguageCodes.end(), language);
  // The distance from the start is the index: "en" gives 1, and a code outside the list, such as
  // "fr", gives 0.
  selectedLanguageIndex_ = found == LanguageCodes.end() ? 0 : static_cast<int>(found - LanguageCodes.begin());
}

void ConsentDialogViewModel::SetSelectedLanguageIndex(int index) {
  SetProperty(selectedLanguageIndex_, index, Properties::SelectedLanguageIndex);
}

void ConsentDialogViewModel::SetAgreeEula(bool agree) { SetProperty(agreeEula_, agree, Properties::AgreeEula); }

void ConsentDialogViewModel::SetSendTelemetry(bool send) {
  SetProperty(sendTelemetry_, send, Properties::SendTelemetry);
}

ConsentResult ConsentDialogViewModel::ToResult() const {
  // The setter checks no range, so the bounds are tested here before indexing; both -1 and 3 fall
  // outside.
  const bool inside = selectedLanguageIndex_ >= 0 && selectedLanguageIndex_ < static_cast<int>(LanguageCodes.size());
  return {.Locale = std::string(inside ? LanguageCodes[static_cast<std::size_t>(selectedLanguageIndex_)] : "ja"),
          .SendTelemetry = sendTelemetry_};
}

}  // namespace Ruvex::Gui
