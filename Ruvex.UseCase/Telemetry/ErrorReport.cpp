/*
 * Turns the facts of one failure into a report that owns its texts, and the report into JSON.
 * Create takes the failure's type and call path from SafeStackTrace and reads no message from the
 * exception. ToJson needs nothing but the finished report, so it can run later on another thread.
 */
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
  // floor rounds towards the past even before the epoch, so the time of day stays non-negative.
  // 90061 s gives day 1 with 3661 s left, written 1970-01-02T01:01:01Z.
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

ErrorReport ErrorReport::Create(const Facts& facts) {
  if (!facts.Exception) throw std::invalid_argument("exception");
  ErrorReport report;
  report.ClientId = facts.ClientId;
  report.App = {std::string(facts.AppVersion), facts.Front.empty() ? "gui" : std::string(facts.Front),
                std::string(facts.Locale)};
  report.Os = {std::string(facts.OsPlatform), std::string(facts.RuntimeIdentifier), std::string(facts.OsVersion)};
  report.Tag = facts.Tag;
  report.OccurredAt = UtcStamp(facts.OccurredAt);
  std::string stack = SafeStackTrace::Build(facts.Exception, facts.StackText);
  // The limit counts UTF-16 units, not the bytes that size() would give, so names with non-ASCII
  // letters are not cut early.
  if (Core::Text::Utf16Length(stack) > SafeStackTrace::MaxReportLength)
    stack = Core::Text::TruncateUtf16(stack, SafeStackTrace::MaxReportLength);
  report.Error = {SafeStackTrace::TypeName(facts.Exception), "", std::move(stack)};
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
