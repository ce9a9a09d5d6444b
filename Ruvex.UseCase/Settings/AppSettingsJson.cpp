/*
 * Converts settings to and from a JSON object by way of one member table. Each row joins a key
 * with two function pointers that Of makes for one field, and the field's type selects the Read
 * and Write overloads. Keys, ToJson and FromJson all walk this table, so a new setting needs a row
 * there. FromJson gives up at the first unusable member; SettingsStore builds its key-by-key
 * recovery on top of that.
 */
#include "Ruvex.UseCase/Settings/AppSettingsJson.h"
#include "Ruvex.Core/Text/AsciiCase.h"
#include "Ruvex.Core/Text/Trim.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Ruvex::UseCase::Settings {

namespace {

using Reader = bool (*)(const Json&, AppSettings&);
using Writer = Json (*)(const AppSettings&);

// Key is only a view, so it must refer to text that outlives the table, as the string literals in
// Members do.
struct Member {
  std::string_view Key;
  Writer Write;
  Reader Read;
};

std::optional<AccuracyLevel> FromNumber(std::int64_t n) {
  if (n == 0) return AccuracyLevel::Speed;
  if (n == 1) return AccuracyLevel::Accuracy;
  return std::nullopt;
}

// One overload of Read and Write per member type.

bool Read(const Json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}

// Unsigned values are checked first at full width: 18446744073709551615 read as a signed number
// would become -1 and pass the range test. 2147483647 is accepted, 2147483648 is not, and 2.0 is
// refused because it is no integer. A refusal leaves `out` untouched.
bool Read(const Json& v, std::int32_t& out) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    out = static_cast<std::int32_t>(u);
    return true;
  }
  if (!v.is_number_integer()) return false;
  const auto i = v.get<std::int64_t>();
  if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) return false;
  out = static_cast<std::int32_t>(i);
  return true;
}

bool Read(const Json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

// Null is a valid value here and means absent; the comma expression clears the member and then
// yields true.
bool Read(const Json& v, std::optional<std::string>& out) {
  if (v.is_null()) return out.reset(), true;
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

// Whole numbers are welcome too, so 800 reads as 800.0.
bool Read(const Json& v, std::optional<double>& out) {
  if (v.is_null()) return out.reset(), true;
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return false;
  out = d;
  return true;
}

// The parse result is checked before it is assigned, since assigning a failed one would clear the
// member instead of leaving it alone.
bool Read(const Json& v, std::optional<DateTimeOffset>& out) {
  if (v.is_null()) return out.reset(), true;
  if (!v.is_string()) return false;
  auto parsed = DateTimeOffset::ParseIso8601(v.get_ref<const std::string&>());
  if (!parsed) return false;
  out = parsed;
  return true;
}

bool Read(const Json& v, AccuracyLevel& out) {
  const auto level = AppSettingsJson::ReadAccuracy(v);
  if (level) out = *level;
  return level.has_value();
}

Json Write(bool v) { return Json(v); }
Json Write(std::int32_t v) { return Json(v); }
Json Write(const std::string& v) { return Json(v); }
Json Write(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
// A width that is not finite has no JSON number; it is written as "no width".
Json Write(std::optional<double> v) { return v && std::isfinite(*v) ? Json(*v) : Json(nullptr); }
Json Write(const std::optional<DateTimeOffset>& v) { return v ? Json(v->ToIso8601()) : Json(nullptr); }
// The name is written whatever form was read, so a file holding 0 says "Speed" after the next
// save.
Json Write(AccuracyLevel v) { return Json(v == AccuracyLevel::Speed ? "Speed" : "Accuracy"); }

// The field is a template argument, so the lambdas capture nothing and convert to plain function
// pointers.
template <auto Field>
Member Of(std::string_view key) {
  return {key, [](const AppSettings& s) { return Write(s.*Field); },
          [](const Json& v, AppSettings& s) { return Read(v, s.*Field); }};
}

const std::array<Member, 25>& Members() {
  using S = AppSettings;
  // The size must equal the number of rows: one row too many does not compile, while one too few
  // leaves an entry with null function pointers. Keys repeats the same size.
  static const std::array<Member, 25> members = {
      Of<&S::SchemaVersion>("SchemaVersion"),
      Of<&S::ConsiderRowGaps>("ConsiderRowGaps"),
      Of<&S::ConsiderColumnGaps>("ConsiderColumnGaps"),
      Of<&S::EnableFuzzyNameMatching>("EnableFuzzyNameMatching"),
      Of<&S::CompareByFormula>("CompareByFormula"),
      Of<&S::CompareExtras>("CompareExtras"),
      Of<&S::DetectMoves>("DetectMoves"),
      Of<&S::Accuracy>("Accuracy"),
      Of<&S::ShowPaintedSheets>("ShowPaintedSheets"),
      Of<&S::ArrangeSideBySide>("ArrangeSideBySide"),
      Of<&S::TidyPaintedBooks>("TidyPaintedBooks"),
      Of<&S::ShowLegend>("ShowLegend"),
      Of<&S::ShowResultReport>("ShowResultReport"),
      Of<&S::WorkDirBase>("WorkDirBase"),
      Of<&S::AppLocale>("AppLocale"),
      Of<&S::CheckUpdates>("CheckUpdates"),
      Of<&S::LastCheckUpdates>("LastCheckUpdates"),
      Of<&S::SendErrorInfo>("SendErrorInfo"),
      Of<&S::ClientId>("ClientId"),
      Of<&S::AgreedEulaVersion>("AgreedEulaVersion"),
      Of<&S::LastNoticeVersion>("LastNoticeVersion"),
      Of<&S::WindowWidth>("WindowWidth"),
      Of<&S::WindowHeight>("WindowHeight"),
      Of<&S::WindowMaximized>("WindowMaximized"),
      Of<&S::ShowSettings>("ShowSettings"),
  };
  return members;
}

}  // namespace

std::span<const std::string_view> AppSettingsJson::Keys() {
  // Filled from the table on the first call; being static, the array keeps the returned span
  // valid.
  static const auto keys = [] {
    std::array<std::string_view, 25> k{};
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = Members()[i].Key;
    return k;
  }();
  return keys;
}

Json AppSettingsJson::ToJson(const AppSettings& settings) {
  Json object = Json::object();
  for (const auto& m : Members()) object[std::string(m.Key)] = m.Write(settings);
  return object;
}

std::optional<AppSettings> AppSettingsJson::FromJson(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  AppSettings settings;
  // With {"DetectMoves": false, "Other": 1} the result is the defaults with DetectMoves off. With
  // {"DetectMoves": "no"} it is nullopt, and members already read are discarded with the local
  // record.
  for (const auto& m : Members()) {
    const auto it = object.find(std::string(m.Key));
    if (it != object.end() && !m.Read(*it, settings)) return std::nullopt;
  }
  return settings;
}

std::optional<AccuracyLevel> AppSettingsJson::ReadAccuracy(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    // The bound is checked at full width, before the value is narrowed to a signed number.
    return u <= 1 ? FromNumber(static_cast<std::int64_t>(u)) : std::nullopt;
  }
  if (value.is_number_integer()) return FromNumber(value.get<std::int64_t>());
  if (!value.is_string()) return std::nullopt;
  const std::string_view text = Ruvex::Core::Text::TrimAsciiSpace(value.get_ref<const std::string&>());
  if (Core::Text::EqualsIgnoreAsciiCase(text, "Speed")) return AccuracyLevel::Speed;
  if (Core::Text::EqualsIgnoreAsciiCase(text, "Accuracy")) return AccuracyLevel::Accuracy;
  // Nine digits at most keep n below 1000000000, so the loop cannot overflow. Leading zeros count
  // towards the limit: "001" means Accuracy, but a 1 behind nine zeros is refused. Signs and inner
  // blanks fail the digit test.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return FromNumber(n);
}

}  // namespace Ruvex::UseCase::Settings
