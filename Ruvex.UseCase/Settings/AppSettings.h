#pragma once
// Every option that outlives a run, as one immutable record: the comparison
// switches, the output options, the work folder, the language, update and
// error-report choices, consent bookkeeping and the main window's geometry.
// Members are in file order; a change is a copy with some members replaced.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "Ruvex.UseCase/DateTimeOffset.h"
#include "Ruvex.UseCase/Settings/AccuracyLevel.h"

namespace Ruvex::UseCase::Settings {

struct AppSettings {
  std::int32_t SchemaVersion = 2;
  bool ConsiderRowGaps = true;
  bool ConsiderColumnGaps = true;
  bool EnableFuzzyNameMatching = true;
  bool CompareByFormula = false;
  bool CompareExtras = false;
  bool DetectMoves = true;
  AccuracyLevel Accuracy = AccuracyLevel::Accuracy;
  bool ShowPaintedSheets = true;
  bool ArrangeSideBySide = true;
  bool TidyPaintedBooks = true;
  bool ShowLegend = true;
  bool ShowResultReport = true;
  std::optional<std::string> WorkDirBase;
  std::string AppLocale = "ja";
  bool CheckUpdates = true;
  std::optional<DateTimeOffset> LastCheckUpdates;
  bool SendErrorInfo = false;
  std::optional<std::string> ClientId;
  std::optional<std::string> AgreedEulaVersion;
  std::optional<std::string> LastNoticeVersion;
  std::optional<double> WindowWidth;
  std::optional<double> WindowHeight;
  bool WindowMaximized = false;
  bool ShowSettings = false;

  bool operator==(const AppSettings&) const = default;

  // "AppSettings { SchemaVersion = 2, ConsiderRowGaps = True, ... }"; absent values print as nothing.
  std::string ToString() const;
};

void PrintTo(const AppSettings& settings, std::ostream* os);

}  // namespace Ruvex::UseCase::Settings
