/*
 * Chooses font families and the starting language from a language code or the stored settings.
 * CjkFamilies makes the choice of list, and both the fallback options and the joined prose family
 * are built from it.
 */
#include "RuvexGui/Services/UiFonts.h"

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Gui {

namespace {

const std::vector<std::string>& JapaneseList() {
  static const std::vector<std::string> list = {"Yu Gothic UI", "Meiryo", "Hiragino Sans", "Hiragino Kaku Gothic ProN",
                                                "Noto Sans CJK JP"};
  return list;
}

const std::vector<std::string>& ChineseList() {
  // Built once on first use; callers get a reference that stays valid while the program runs.
  static const std::vector<std::string> list = [] {
    std::vector<std::string> families = {"Microsoft YaHei UI", "PingFang SC", "Noto Sans CJK SC"};
    // The Japanese families follow the Chinese ones, so they serve only glyphs that the first
    // three lack.
    families.insert(families.end(), JapaneseList().begin(), JapaneseList().end());
    return families;
  }();
  return list;
}

}  // namespace

const std::vector<std::string>& UiFonts::CjkFamilies(std::string_view language) {
  return language == "zh" ? ChineseList() : JapaneseList();
}

FontManagerOptions UiFonts::FontManagerOptionsFor(std::string_view language) {
  return {.FontFallbacks = CjkFamilies(language)};
}

std::string UiFonts::ProseFamily(std::string_view language) {
  std::string joined;
  for (const auto& family : CjkFamilies(language)) {
    // The comma goes before each family but the first, giving "Yu Gothic UI,Meiryo,..." with none
    // at the end.
    if (!joined.empty()) joined += ',';
    joined += family;
  }
  return joined;
}

std::string UiFonts::StartupLocale(const UseCase::Settings::AppSettings& settings) {
  using Localization::Loc;
  return settings.AgreedEulaVersion ? Loc::Normalize(settings.AppLocale) : Loc::Normalize(Loc::FromSystemCulture());
}

}  // namespace Ruvex::Gui
