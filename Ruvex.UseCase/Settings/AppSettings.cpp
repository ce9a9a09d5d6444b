/*
 * Turns a settings record into one line of text for people to read. ToString passes the members
 * through the Text overloads into MemberList, which places the separators. Values are neither
 * quoted nor escaped, so the line cannot be parsed back reliably.
 */
#include "Ruvex.UseCase/Settings/AppSettings.h"

#include <charconv>
#include <ostream>

namespace Ruvex::UseCase::Settings {

namespace {

class MemberList {
 public:
  MemberList() : text_("AppSettings { ") {}
  // The separator goes before every entry but the first, giving "A = 1, B = 2" with no trailing
  // comma.
  void Add(const char* name, const std::string& value) {
    if (!first_) text_ += ", ";
    first_ = false;
    text_ += name;
    text_ += " = ";
    text_ += value;
  }
  std::string Done() { return text_ + " }"; }

 private:
  std::string text_;
  bool first_ = true;
};

std::string Text(bool value) { return value ? "True" : "False"; }
// An absent value and an empty string look the same in the output.
std::string Text(const std::optional<std::string>& value) { return value.value_or(""); }
std::string Text(std::optional<double> value) {
  if (!value) return "";
  // to_chars writes the shortest text that reads back as the same number, whatever the locale:
  // 1280.5 gives "1280.5". That fits well within 32 characters; an error would give an empty text.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *value);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}
std::string Text(const std::optional<DateTimeOffset>& value) { return value ? value->ToIso8601() : ""; }
std::string Text(AccuracyLevel value) { return value == AccuracyLevel::Speed ? "Speed" : "Accuracy"; }

}  // namespace

std::string AppSettings::ToString() const {
  // The list is kept by hand: a new member must be added here, while the defaulted operator==
  // picks it up by itself.
  MemberList m;
  m.Add("SchemaVersion", std::to_string(SchemaVersion));
  m.Add("ConsiderRowGaps", Text(ConsiderRowGaps));
  m.Add("ConsiderColumnGaps", Text(ConsiderColumnGaps));
  m.Add("EnableFuzzyNameMatching", Text(EnableFuzzyNameMatching));
  m.Add("CompareByFormula", Text(CompareByFormula));
  m.Add("CompareExtras", Text(CompareExtras));
  m.Add("DetectMoves", Text(DetectMoves));
  m.Add("Accuracy", Text(Accuracy));
  m.Add("ShowPaintedSheets", Text(ShowPaintedSheets));
  m.Add("ArrangeSideBySide", Text(ArrangeSideBySide));
  m.Add("TidyPaintedBooks", Text(TidyPaintedBooks));
  m.Add("ShowLegend", Text(ShowLegend));
  m.Add("ShowResultReport", Text(ShowResultReport));
  m.Add("WorkDirBase", Text(WorkDirBase));
  m.Add("AppLocale", AppLocale);
  m.Add("CheckUpdates", Text(CheckUpdates));
  m.Add("LastCheckUpdates", Text(LastCheckUpdates));
  m.Add("SendErrorInfo", Text(SendErrorInfo));
  m.Add("ClientId", Text(ClientId));
  m.Add("AgreedEulaVersion", Text(AgreedEulaVersion));
  m.Add("LastNoticeVersion", Text(LastNoticeVersion));
  m.Add("WindowWidth", Text(WindowWidth));
  m.Add("WindowHeight", Text(WindowHeight));
  m.Add("WindowMaximized", Text(WindowMaximized));
  m.Add("ShowSettings", Text(ShowSettings));
  return m.Done();
}

// Has the signature GoogleTest looks for when it prints a value.
void PrintTo(const AppSettings& settings, std::ostream* os) { *os << settings.ToString(); }

}  // namespace Ruvex::UseCase::Settings
