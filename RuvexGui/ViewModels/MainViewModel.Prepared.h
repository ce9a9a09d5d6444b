#pragma once
// The prepared contexts of the main view model with the user's edits, kept
// between runs while the sources and the relevant options are unchanged.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/Pins/SheetPairAdjustments.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonContext.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonContext.h"
#include "RuvexGui/ViewModels/MainViewModel.h"

namespace Ruvex::Gui {

struct MainViewModel::Prepared {
  using OptText = std::optional<std::string>;

  std::shared_ptr<const UseCase::BookComparisonContext> Book;
  OptText BookPathA, BookPathB;
  Core::Matching::Pairing BookPairing;
  Core::Comparison::SheetPairAdjustmentsMap BookAdjustments;
  bool BookFuzzyChanged = false;
  bool BookPairingEdited = false;

  std::shared_ptr<UseCase::FolderComparisonContext> Folder;
  OptText FolderPathA, FolderPathB;
  Core::Matching::Pairing FolderPairing;
  bool FolderFuzzyChanged = false;
  bool FolderPairingEdited = false;

  std::shared_ptr<UseCase::TreeComparisonContext> Tree;
  OptText TreePathA, TreePathB;
  bool TreeFuzzyChanged = false;
  bool TreeEdited = false;
};

// The two reporters of a run: made on the user-interface thread, called by
// the runner on its worker, delivering there in the order reported.
struct MainViewModel::RunFrame {
  explicit RunFrame(MainViewModel& vm);
  Core::Common::ProgressFunction Progress;
  UseCase::LogSink Log;
};

}  // namespace Ruvex::Gui
