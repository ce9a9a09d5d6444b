#pragma once
// What every ruvex command runs with: the two writers, the actions that open
// and arrange outputs, the work folder and the display settings.

#include <ostream>
#include <string>

#include "Ruvex.UseCase/Windows/OutputOpener.h"

namespace Ruvex::Cli {

struct CliContext {
  std::ostream* Stdout = nullptr;
  std::ostream* Stderr = nullptr;
  UseCase::OutputOpener::OpenFile OpenFile;
  // Empty: outputs are opened one by one.
  UseCase::OutputOpener::Arrange ArrangePair;
  UseCase::OutputOpener::ArrangeThreeWay ArrangeThreeWay;
  std::string WorkRoot;
  bool ArrangeSideBySide = true;
  bool TidyPaintedBooks = true;
  bool ShowPaintedSheets = true;
  bool ShowResultReport = true;
  bool ShowLegend = true;

  std::ostream& Out() const { return *Stdout; }
  std::ostream& Err() const { return *Stderr; }
};

}  // namespace Ruvex::Cli
