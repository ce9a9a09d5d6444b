#pragma once
// The East Asian font families by display language: the fallbacks of the
// whole user interface, the family list of longer prose texts, and the
// language the application starts in. The lists name the Windows and macOS
// families first and then the Noto CJK family that Debian ships
// (fonts-noto-cjk), so that Japanese and Chinese text finds glyphs of the
// right regional form on every system.

#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.UseCase/Settings/AppSettings.h"

namespace Ruvex::Gui {

// What the application hands its font set-up before the first window.
struct FontManagerOptions {
  std::vector<std::string> FontFallbacks;  // one family each, first match wins
  bool operator==(const FontManagerOptions&) const = default;
};

class UiFonts {
 public:
  // The Chinese list for exactly "zh", the Japanese list for every other code.
  static const std::vector<std::string>& CjkFamilies(std::string_view language);
  static FontManagerOptions FontManagerOptionsFor(std::string_view language);
  // The families of CjkFamilies joined by ",".
  static std::string ProseFamily(std::string_view language);
  // The stored language once the agreement was accepted; before that, the system's.
  static std::string StartupLocale(const UseCase::Settings::AppSettings& settings);
};

}  // namespace Ruvex::Gui
