#pragma once
// One parsed ruvex command line: the command, its targets, the comparison
// options and the output switches. Targets are not counted here; the
// commands do that.

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.UseCase/Settings/AccuracyLevel.h"
#include "ruvex/CliCommand.h"
#include "ruvex/ExitCode.h"

namespace Ruvex::Cli {

struct CliArgs {
  CliCommand Command = CliCommand::Compare;
  std::vector<std::string> Positional;
  Core::Comparison::ComparisonOptions Options;
  std::optional<std::string> OutputDir;
  bool Recursive = false;
  bool NameStatus = false;
  bool Quiet = false;
  bool ExitCode = false;
  bool NoOutputFiles = false;
  bool OpenBooks = false;
  bool OpenReport = false;
  bool BooksOnly = false;
  bool ReportOnly = false;
  std::optional<std::string> Lang;
  bool ShowAllPairs = false;
  std::optional<std::string> BasePath;

  // Three targets, or "--base".
  bool IsThreeWay() const;
  // (O, A, B); read only once the command has checked the target count.
  std::array<std::string, 3> ThreeWayPaths() const;

  bool operator==(const CliArgs&) const = default;

  // False after writing one failure and the usage hint to `errors`.
  static bool TryParse(const std::vector<std::string>& words, std::ostream& errors, std::optional<CliArgs>& args);
  // The last valid "--lang" value among the words, looked at in plain pairs.
  static std::optional<std::string> PeekLang(const std::vector<std::string>& words);
  static bool TryParseLang(std::string_view text, std::optional<std::string>& language);
  static bool TryParseAccuracy(std::string_view text, UseCase::Settings::AccuracyLevel& level);
  // Writes the message and the usage hint, one line each; always false.
  static bool Fail(std::ostream& errors, std::string_view message);
};

}  // namespace Ruvex::Cli
