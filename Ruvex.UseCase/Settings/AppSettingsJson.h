#pragma once
// The JSON form of AppSettings: all 25 members in member order under their own
// names, nulls written, `Accuracy` by name. Reading is strict: a member must
// have exactly its JSON type, and null only where the member may be absent.

#include <optional>
#include <span>
#include <string_view>

#include "Ruvex.UseCase/Json/JsonText.h"
#include "Ruvex.UseCase/Settings/AppSettings.h"

namespace Ruvex::UseCase::Settings {

class AppSettingsJson {
 public:
  static std::span<const std::string_view> Keys();

  static Json ToJson(const AppSettings& settings);
  // Members missing from the object keep their defaults; unknown members are ignored.
  // nullopt when any member that is present cannot be used.
  static std::optional<AppSettings> FromJson(const Json& object);

  // A name in any letter case with blanks around it, or the number 0 or 1 as a JSON
  // number or as a string of digits.
  static std::optional<AccuracyLevel> ReadAccuracy(const Json& value);
};

}  // namespace Ruvex::UseCase::Settings
