/*
 * Turns the words of a command line into one CliArgs, or into a single error line and a usage
 * hint. TryParse takes an optional command word, then walks the rest once, collecting targets,
 * output switches and local comparison flags. The command-specific bans and option conflicts are
 * checked only after that walk, so the order in which options were typed does not affect them. The
 * comparison flags become ComparisonOptions at the end, and the result is handed over only on
 * success. PeekLang is separate: it finds a language without reporting anything, even in words
 * that TryParse would reject.
 */
#include "ruvex/CliArgs.h"

#include <algorithm>
#include <ostream>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Settings/AccuracyLevelExtensions.h"

namespace Ruvex::Cli {

using Localization::Loc;
using UseCase::Settings::AccuracyLevel;

namespace {

enum class ArgOption {
  Help,
  Version,
  Recursive,
  NoFuzzy,
  NoRowGaps,
  NoColGaps,
  NoMoves,
  Formula,
  Extras,
  Accuracy,
  NameStatus,
  ShowAllPairs,
  Base,
  Quiet,
  ExitCode,
  Lang,
  Output,
  NoOutputFiles,
  OpenBooks,
  OpenReport,
  Books,
  Report,
};

struct OptionName {
  std::string_view Name;
  ArgOption Option;
};

// Aliases are separate rows sharing one enumerator. A new option needs an enumerator, a row here
// and a case in the switch of TryParse, plus an entry in TakesCliValue if a value follows it.
constexpr OptionName kCliOptionTable[] = {
    {"-h", ArgOption::Help},
    {"--help", ArgOption::Help},
    {"--version", ArgOption::Version},
    {"-r", ArgOption::Recursive},
    {"--recursive", ArgOption::Recursive},
    {"--no-fuzzy", ArgOption::NoFuzzy},
    {"--no-row-gaps", ArgOption::NoRowGaps},
    {"--no-col-gaps", ArgOption::NoColGaps},
    {"--no-moves", ArgOption::NoMoves},
    {"--formula", ArgOption::Formula},
    {"--extras", ArgOption::Extras},
    {"--accuracy", ArgOption::Accuracy},
    {"--name-status", ArgOption::NameStatus},
    {"--show-all-pairs", ArgOption::ShowAllPairs},
    {"--base", ArgOption::Base},
    {"-q", ArgOption::Quiet},
    {"--quiet", ArgOption::Quiet},
    {"--exit-code", ArgOption::ExitCode},
    {"--lang", ArgOption::Lang},
    {"-o", ArgOption::Output},
    {"--output", ArgOption::Output},
    {"--no-output-files", ArgOption::NoOutputFiles},
    {"--open-books", ArgOption::OpenBooks},
    {"--open-report", ArgOption::OpenReport},
    {"--books", ArgOption::Books},
    {"--report", ArgOption::Report},
};

// Matches the whole word, case included, so neither "--lang=en" nor a bundle such as "-rq" is
// found. None makes TryParse report an unknown option.
std::optional<ArgOption> LookUpCliOption(std::string_view word, bool openCommand) {
  for (const auto& entry : kCliOptionTable) {
    if (entry.Name != word) continue;
    // "--books" and "--report" exist only for ruvex open.
    if ((entry.Option == ArgOption::Books || entry.Option == ArgOption::Report) && !openCommand) return std::nullopt;
    return entry.Option;
  }
  return std::nullopt;
}

bool TakesCliValue(ArgOption option) {
  return option == ArgOption::Accuracy || option == ArgOption::Base || option == ArgOption::Lang ||
         option == ArgOption::Output;
}

}  // namespace

bool CliArgs::IsThreeWay() const { return Positional.size() == 3 || BasePath.has_value(); }

// "O A B" and "A B --base O" both yield {O, A, B}. A missing target becomes an empty string
// instead of an out-of-range read, which is why the count has to be checked beforehand.
std::array<std::string, 3> CliArgs::ThreeWayPaths() const {
  const auto at = [&](std::size_t i) { return i < Positional.size() ? Positional[i] : std::string(); };
  if (BasePath) return {*BasePath, at(0), at(1)};
  return {at(0), at(1), at(2)};
}

bool CliArgs::Fail(std::ostream& errors, std::string_view message) {
  errors << message << '\n' << Loc::Get("Cli.Error.UsageHint") << '\n';
  errors.flush();
  return false;
}

bool CliArgs::TryParseLang(std::string_view text, std::optional<std::string>& language) {
  const auto lower = Core::Text::ToLowerInvariant(text);
  if (lower == "ja" || lower == "en" || lower == "zh") {
    language = lower;
    return true;
  }
  language.reset();
  return false;
}

// Any word but "speed" sets `level` to Accuracy, even when the result is false, so the return
// value must be checked before `level` is used.
bool CliArgs::TryParseAccuracy(std::string_view text, AccuracyLevel& level) {
  const auto lower = Core::Text::ToLowerInvariant(text);
  level = lower == "speed" ? AccuracyLevel::Speed : AccuracyLevel::Accuracy;
  return lower == "speed" || lower == "precise";
}

// Invalid values are skipped, not reported: "--lang en --lang xx" gives "en" here, while TryParse
// fails on "xx".
std::optional<std::string> CliArgs::PeekLang(const std::vector<std::string>& words) {
  std::optional<std::string> found;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    std::optional<std::string> language;
    if (words[i] == "--lang" && TryParseLang(words[i + 1], language)) found = language;
  }
  return found;
}

bool CliArgs::TryParse(const std::vector<std::string>& words, std::ostream& errors, std::optional<CliArgs>& args) {
  args.reset();
  CliArgs parsed;
  std::size_t next = 0;
  if (!words.empty()) {
    const auto& first = words[0];
    if (first == "git")
      parsed.Command = CliCommand::Git;
    else if (first == "open")
      parsed.Command = CliCommand::Open;
    else if (first == "help")
      parsed.Command = CliCommand::Help;
    else if (first == "version")
      parsed.Command = CliCommand::Version;
    // Only the first word can be a command. Any other first word stays in the walk as a target or
    // option, so "-- open x" compares the two targets "open" and "x".
    if (parsed.Command != CliCommand::Compare) next = 1;
  }
  // Fixed before the walk because --help or --version may change parsed.Command midway; "open
  // --help --books" must still recognise "--books".
  const bool openCommand = parsed.Command == CliCommand::Open;

  // `seen` keeps the spelling as typed, for the message that open gives; `given` keeps
  // enumerators, so one test covers both "-r" and "--recursive".
  std::vector<std::string> seen;
  std::vector<ArgOption> given;
  bool noRowGaps = false, noColGaps = false, noFuzzy = false, formula = false, extras = false, noMoves = false;
  bool exitCode = false;
  AccuracyLevel accuracy = AccuracyLevel::Accuracy;

  for (; next < words.size(); ++next) {
    const auto& word = words[next];
    if (word == "--") {
      parsed.Positional.insert(parsed.Positional.end(), words.begin() + static_cast<std::ptrdiff_t>(next) + 1,
                               words.end());
      break;
    }
    // A lone "-" and an empty word count as targets. Targets and options may be mixed in any order
    // until "--".
    if (word.size() < 2 || word[0] != '-') {
      parsed.Positional.push_back(word);
      continue;
    }
    seen.push_back(word);
    const auto option = LookUpCliOption(word, openCommand);
    if (!option) return Fail(errors, Loc::Format("Cli.Error.UnknownOption", word));
    given.push_back(*option);
    std::string value;
    if (TakesCliValue(*option)) {
      if (next + 1 >= words.size())
        return Fail(errors, Loc::Format(*option == ArgOption::Output ? "Cli.Error.OptionNeedsOutput"
                                                                     : "Cli.Error.OptionNeedsValue",
                                        word));
      // The next word is taken whatever it looks like: "-o -q" sets the output folder to "-q" and
      // does not turn on quiet. `word` still refers to the option itself, not the value.
      value = words[++next];
    }
    switch (*option) {
      case ArgOption::Help:
        parsed.Command = CliCommand::Help;
        break;
      case ArgOption::Version:
        parsed.Command = CliCommand::Version;
        break;
      case ArgOption::Recursive:
        parsed.Recursive = true;
        break;
      case ArgOption::NoFuzzy:
        noFuzzy = true;
        break;
      case ArgOption::NoRowGaps:
        noRowGaps = true;
        break;
      case ArgOption::NoColGaps:
        noColGaps = true;
        break;
      case ArgOption::NoMoves:
        noMoves = true;
        break;
      case ArgOption::Formula:
        formula = true;
        break;
      case ArgOption::Extras:
        extras = true;
        break;
      case ArgOption::Accuracy:
        if (!TryParseAccuracy(value, accuracy)) return Fail(errors, Loc::Format("Cli.Error.BadAccuracy", value));
        break;
      case ArgOption::NameStatus:
        parsed.NameStatus = true;
        break;
      case ArgOption::ShowAllPairs:
        parsed.ShowAllPairs = true;
        break;
      case ArgOption::Base:
        parsed.BasePath = value;
        break;
      case ArgOption::Quiet:
        parsed.Quiet = true;
        break;
      case ArgOption::ExitCode:
        exitCode = true;
        break;
      case ArgOption::Lang:
        if (!TryParseLang(value, parsed.Lang)) return Fail(errors, Loc::Format("Cli.Error.BadLang", value));
        break;
      case ArgOption::Output:
        parsed.OutputDir = value;
        break;
      case ArgOption::NoOutputFiles:
        parsed.NoOutputFiles = true;
        break;
      case ArgOption::OpenBooks:
        parsed.OpenBooks = true;
        break;
      case ArgOption::OpenReport:
        parsed.OpenReport = true;
        break;
      case ArgOption::Books:
        parsed.BooksOnly = true;
        break;
      case ArgOption::Report:
        parsed.ReportOnly = true;
        break;
    }
  }

  // Returns before the bans and conflicts below, so "-q --name-status --help" still shows help.
  // Unknown options and bad values have already failed in the walk. A fresh CliArgs drops the
  // other switches and keeps only the command, targets and language. When both are given, the
  // later of --help and --version wins.
  if (parsed.Command == CliCommand::Help || parsed.Command == CliCommand::Version) {
    CliArgs request;
    request.Command = parsed.Command;
    request.Positional = parsed.Positional;
    request.Lang = parsed.Lang;
    request.Options = Core::Comparison::ComparisonOptions::Default();
    args = std::move(request);
    return true;
  }

  const auto has = [&](ArgOption o) { return std::find(given.begin(), given.end(), o) != given.end(); };
  if (parsed.Command == CliCommand::Git) {
    // With both -q and --exit-code refused, ExitCode stays false for git.
    const std::pair<ArgOption, const char*> refused[] = {{ArgOption::Recursive, "-r"},
                                                         {ArgOption::Quiet, "-q"},
                                                         {ArgOption::ExitCode, "--exit-code"},
                                                         {ArgOption::Base, "--base"}};
    for (const auto& [o, name] : refused)
      if (has(o)) return Fail(errors, Loc::Format("Cli.Error.OptionNotAllowedFor", name, "git"));
  }
  if (parsed.Command == CliCommand::Open) {
    // An allow list, so a newly added option is refused for open until it is named here. --help
    // and --version have already returned above.
    for (const auto& word : seen)
      if (word != "--books" && word != "--report" && word != "--lang")
        return Fail(errors, Loc::Format("Cli.Error.OptionNotAllowedFor", word, "open"));
  }
  if (parsed.Quiet && parsed.NameStatus)
    return Fail(errors, Loc::Format("Cli.Error.OptionConflict", "--name-status", "--quiet"));
  if (parsed.Quiet && parsed.ShowAllPairs)
    return Fail(errors, Loc::Format("Cli.Error.OptionConflict", "--show-all-pairs", "--quiet"));
  if (parsed.NoOutputFiles) {
    // Only the first conflict in this order is named, and the output option appears as "-o" even
    // when typed as "--output".
    const char* conflicting = parsed.OpenBooks    ? "--open-books"
                              : parsed.OpenReport ? "--open-report"
                              : parsed.OutputDir  ? "-o"
                                                  : nullptr;
    if (conflicting) return Fail(errors, Loc::Format("Cli.Error.OptionConflict", "--no-output-files", conflicting));
  }

  // The "--no-" flags are inverted here, so with no options given, gaps, fuzzy names and moves are
  // all considered.
  Core::Comparison::ComparisonOptions options;
  options.ConsiderRowGaps = !noRowGaps;
  options.ConsiderColumnGaps = !noColGaps;
  options.UseRarityWeight = true;
  options.EnableFuzzyNameMatching = !noFuzzy;
  options.CompareByFormula = formula;
  options.CompareExtras = extras;
  options.DetectMoves = !noMoves;
  // The accuracy level is applied on top of the finished switches, so the place of --accuracy
  // among the words makes no difference.
  parsed.Options = UseCase::Settings::AccuracyLevelExtensions::ApplyTo(accuracy, options);
  parsed.ExitCode = exitCode || parsed.Quiet;
  args = std::move(parsed);
  return true;
}

}  // namespace Ruvex::Cli
