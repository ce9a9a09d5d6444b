#include "Ruvex.UseCase/Telemetry/ErrorReport.h"

#include <cstdio>
#include <stdexcept>

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.UseCase/Json/JsonText.h"
#include "Ruvex.UseCase/Telemetry/SafeStackTrace.h"

namespace Ruvex::UseCase::Telemetry {

namespace {

std::string UtcStamp(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  const auto secs = floor<seconds>(at);
  const auto day = floor<days>(secs);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> time{secs - day};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()), int(time.hours().count()), int(time.minutes().count()),
                int(time.seconds().count()));
  return buffer;
}

}  // namespace

ErrorReport ErrorReport::Create(const std::exception_ptr& exception, std::string_view tag, std::string_view clientId,
                                std::string_view appVersion, std::string_view front, std::string_view locale,
                                std::string_view osPlatform, std::string_view runtimeIdentifier,
                                std::string_view osVersion, std::chrono::system_clock::time_point occurredAt,
                                std::string_view stackText) {
  if (!exception) throw std::invalid_argument("exception");
  ErrorReport report;
  report.ClientId = clientId;
  report.App = {std::string(appVersion), front.empty() ? "gui" : std::string(front), std::string(locale)};
  report.Os = {std::string(osPlatform), std::string(runtimeIdentifier), std::string(osVersion)};
  report.Tag = tag;
  report.OccurredAt = UtcStamp(occurredAt);
  std::string stack = SafeStackTrace::Build(exception, stackText);
  if (Core::Text::Utf16Length(stack) > SafeStackTrace::MaxReportLength)
    stack = Core::Text::TruncateUtf16(stack, SafeStackTrace::MaxReportLength);
  report.Error = {SafeStackTrace::TypeName(exception), "", std::move(stack)};
  return report;
}

std::string ErrorReport::ToJson() const {
  Json json = Json::object();
  json["schema"] = Schema;
  json["clientId"] = ClientId;
  json["app"] = {{"version", App.Version}, {"front", App.Front}, {"locale", App.Locale}};
  json["os"] = {{"platform", Os.Platform}, {"rid", Os.Rid}, {"version", Os.Version}};
  json["tag"] = Tag;
  json["occurredAt"] = OccurredAt;
  json["error"] = {{"type", Error.Type}, {"message", Error.Message}, {"stack", Error.Stack}};
  return DumpJson(json);
}

}  // namespace Ruvex::UseCase::Telemetry
