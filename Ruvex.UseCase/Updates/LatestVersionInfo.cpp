/*
 * Maps the JSON text of an update manifest onto LatestVersionInfo. ReadManifest parses first, then
 * walks the members once, storing the ones it knows and skipping the rest. The first member of a
 * wrong type ends the walk with an error, so a half-filled result never reaches the caller.
 */
#include "Ruvex.UseCase/Updates/LatestVersionInfo.h"

#include <limits>

#include "Ruvex.Core/Text/AsciiCase.h"
#include "Ruvex.UseCase/Json/JsonText.h"

namespace Ruvex::UseCase::Updates {

namespace {

ManifestReadError TypeError(const std::string& member, const char* expected) {
  return {"the member \"" + member + "\" is not " + expected};
}

}  // namespace

std::variant<std::optional<LatestVersionInfo>, ManifestReadError> ReadManifest(std::string_view text) {
  const auto json = ParseStrictJson(text);
  if (!json) return ManifestReadError{JsonSyntaxError(text)};
  if (json->is_null()) return std::optional<LatestVersionInfo>{};
  if (!json->is_object()) return ManifestReadError{"the manifest is not a JSON object"};

  LatestVersionInfo info;
  for (const auto& [name, value] : json->items()) {
    const std::string key = Core::Text::AsciiStrToLower(name);
    // Two spellings such as "Url" and "url" share one field: the one visited later wins, and a
    // later null clears it.
    std::optional<std::string>* field = key == "latest"    ? &info.Latest
                                        : key == "notes"   ? &info.Notes
                                        : key == "version" ? &info.Version
                                        : key == "url"     ? &info.Url
                                                           : nullptr;
    if (field != nullptr) {
      if (value.is_null())
        field->reset();
      else if (value.is_string())
        *field = value.get<std::string>();
      else
        return TypeError(name, "a string");
    } else if (key == "schema") {
      if (value.is_null()) {
        // Non-negative integers are held as unsigned and negative ones as signed, hence two range
        // checks. 2147483647 passes; 2147483648 fails the first and is barred from the second; 1.0
        // is a float and is refused.
        info.Schema.reset();
      } else if (value.is_number_unsigned() &&
                 value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        info.Schema = static_cast<std::int32_t>(value.get<std::uint64_t>());
      } else if (value.is_number_integer() && !value.is_number_unsigned() &&
                 value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min()) {
        info.Schema = static_cast<std::int32_t>(value.get<std::int64_t>());
      } else {
        return TypeError(name, "a 32-bit integer");
      }
    }
  }
  // An empty object gives an info with no field set, which is distinct from the nullopt of a null
  // manifest.
  return std::optional<LatestVersionInfo>{info};
}

}  // namespace Ruvex::UseCase::Updates
