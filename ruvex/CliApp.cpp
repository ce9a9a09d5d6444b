#include "ruvex/CliApp.h"

#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Platform/OsInfo.h"
#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/Settings/AppLocaleResolver.h"
#include "Ruvex.UseCase/Settings/PaintedOutputSettings.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "Ruvex.UseCase/Windows/OutputOpener.h"
#include "Ruvex.UseCase/Windows/WindowArranger.h"
#include "ruvex/CliUsage.h"
#include "ruvex/CompareCommand.h"
#include "ruvex/GitCommand.h"
#include "ruvex/OpenCommand.h"

#ifndef RUVEX_CLI_VERSION
#define RUVEX_CLI_VERSION "0.0.0"
#endif

namespace Ruvex::Cli {

using Localization::Loc;
using UseCase::OutputOpener;
using UseCase::Settings::SettingsStore;

namespace {

std::string DefaultSettingsLanguage() {
  return UseCase::Settings::AppLocaleResolver::Resolve(SettingsStore(SettingsStore::DefaultPath()));
}

// Arranging runs to its end; the child's result does not matter to anyone.
int RunArrangeChild(const std::vector<std::string>& args) {
  if (args.size() == 4) {
    UseCase::WindowArranger::ArrangeAsync(args[1], CliApp::OrNull(args[2]), CliApp::OrNull(args[3]),
                                          &OutputOpener::OpenWithDefaultApp)
        .get();
  } else {
    UseCase::WindowArranger::ArrangeThreeWayAsync(CliApp::OrNull(args[2]), CliApp::OrNull(args[3]),
                                                  CliApp::OrNull(args[4]), CliApp::OrNull(args[5]),
                                                  &OutputOpener::OpenWithDefaultApp)
        .get();
  }
  return ExitCode::Success;
}

bool IsArrangeChildLine(const std::vector<std::string>& args) {
  if (args.size() == 4) return args[0] == "--arrange-windows";
  if (args.size() == 6) return args[0] == "--arrange-windows" && args[1] == "--three-way";
  return false;
}

std::string SideLabelOfEvent(const std::string& sheet, const std::optional<std::pair<std::string, std::string>>& book,
                             const CliApp::DisplayPath& display) {
  if (!book) return "[" + sheet + "]";
  std::optional<std::string> shown;
  if (display) shown = display(book->second);
  return book->first + ":[" + (shown ? *shown : book->second) + "] [" + sheet + "]";
}

}  // namespace

std::optional<std::string> CliApp::OrNull(const std::string& word) {
  if (word == "-") return std::nullopt;
  return word;
}

std::string CliApp::Version() { return RUVEX_CLI_VERSION; }

int CliApp::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const CliRunOverrides& overrides) {
  if (IsArrangeChildLine(args)) return RunArrangeChild(args);

  CliContext context;
  context.Stdout = &out;
  context.Stderr = &err;
  if (overrides.OpenFile) {
    context.OpenFile = overrides.OpenFile;
  } else {
    context.OpenFile = &OutputOpener::OpenWithDefaultApp;
    context.ArrangePair = &CliApp::SpawnArrangeWindows;
    context.ArrangeThreeWay = &CliApp::SpawnArrangeThreeWay;
  }

  context.WorkRoot = overrides.WorkRoot ? *overrides.WorkRoot : UseCase::WorkFolders::ResolveRootFromSettings();
  UseCase::WorkFolders::SetRoot(context.WorkRoot);

  if (overrides.Language)
    Loc::SetLanguage(*overrides.Language);
  else if (auto peeked = CliArgs::PeekLang(args))
    Loc::SetLanguage(*peeked);
  else
    Loc::SetLanguage(DefaultSettingsLanguage());

  std::optional<CliArgs> parsed;
  if (!CliArgs::TryParse(args, err, parsed)) return ExitCode::UsageOrInputError;

  if (overrides.Language)
    Loc::SetLanguage(*overrides.Language);
  else if (parsed->Lang)
    Loc::SetLanguage(*parsed->Lang);
  else
    Loc::SetLanguage(DefaultSettingsLanguage());

  if (parsed->Command == CliCommand::Help) {
    out << CliUsage::Text();
    out.flush();
    return ExitCode::Success;
  }
  if (parsed->Command == CliCommand::Version) {
    out << "ruvex " << Version() << '\n';
    out.flush();
    return ExitCode::Success;
  }

  std::optional<UseCase::Settings::AppSettings> settings;
  const auto setting = [&](const std::optional<bool>& given, bool UseCase::Settings::AppSettings::*field) {
    if (given) return *given;
    if (!settings) settings = UseCase::Settings::PaintedOutputSettings::Load();
    return (*settings).*field;
  };
  using UseCase::Settings::AppSettings;
  context.ArrangeSideBySide = setting(overrides.ArrangeSideBySide, &AppSettings::ArrangeSideBySide);
  context.TidyPaintedBooks = setting(overrides.TidyPaintedBooks, &AppSettings::TidyPaintedBooks);
  context.ShowPaintedSheets = setting(overrides.ShowPaintedSheets, &AppSettings::ShowPaintedSheets);
  context.ShowResultReport = setting(overrides.ShowResultReport, &AppSettings::ShowResultReport);
  context.ShowLegend = setting(overrides.ShowLegend, &AppSettings::ShowLegend);

  int code = 0;
  switch (parsed->Command) {
    case CliCommand::Git:
      code = GitCommand::Run(*parsed, context);
      break;
    case CliCommand::Open:
      code = OpenCommand::Run(*parsed, context);
      break;
    default:
      code = CompareCommand::Run(*parsed, context);
      break;
  }
  out.flush();
  err.flush();
  return code;
}

Core::Common::RunBinding CliApp::ObserveLowMemory(const CliArgs& args, std::ostream& writer, DisplayPath display) {
  const bool quiet = args.Quiet;
  return Core::Comparison::LowMemoryFallback::Observe(
      [quiet, &writer, display = std::move(display)](const Core::Comparison::LowMemoryFallbackEvent& event) {
        if (quiet) return;
        writer << LowMemoryPairLabel(event, display) << ": " << Loc::Get("Log.LowMemoryFallback") << '\n';
        writer.flush();
      });
}

std::string CliApp::LowMemoryPairLabel(const Core::Comparison::LowMemoryFallbackEvent& event,
                                       const DisplayPath& display) {
  return SideLabelOfEvent(event.SheetA, event.BookA, display) + " vs " +
         SideLabelOfEvent(event.SheetB, event.BookB, display);
}

}  // namespace Ruvex::Cli
