#pragma once
// The choices of the first-use consent dialog, which the start-up flow stores.

#include <string>

namespace Ruvex::Gui {

struct ConsentResult {
  std::string Locale;  // "ja", "en" or "zh"
  bool SendTelemetry = false;
  bool operator==(const ConsentResult&) const = default;
};

}  // namespace Ruvex::Gui
