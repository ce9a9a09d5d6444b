#pragma once
// The first-use consent dialog's state: the display language chosen from the
// three the product speaks, the licence agreement to read, the agreement tick
// and the error-report choice (ticked at first).

#include <array>
#include <string>
#include <string_view>

#include "RuvexGui/ViewModels/ConsentResult.h"
#include "RuvexGui/ViewModels/ViewModelBase.h"

namespace Ruvex::Gui {

class ConsentDialogViewModel : public ViewModelBase {
 public:
  // Index i is the i-th entry of the language box.
  static constexpr std::array<std::string_view, 3> LanguageCodes{"ja", "en", "zh"};

  // The language box starts on `language`, or on the first entry when it is not one of the codes.
  ConsentDialogViewModel(std::string_view eulaText, std::string_view language);

  // The agreement followed by two line feeds.
  const std::string& EulaText() const { return eulaText_; }

  int SelectedLanguageIndex() const { return selectedLanguageIndex_; }
  void SetSelectedLanguageIndex(int index);
  bool AgreeEula() const { return agreeEula_; }
  void SetAgreeEula(bool agree);
  bool SendTelemetry() const { return sendTelemetry_; }
  void SetSendTelemetry(bool send);

  // "ja" when the index is outside the list.
  ConsentResult ToResult() const;

 private:
  std::string eulaText_;
  int selectedLanguageIndex_ = 0;
  bool agreeEula_ = false;
  bool sendTelemetry_ = true;
};

}  // namespace Ruvex::Gui
