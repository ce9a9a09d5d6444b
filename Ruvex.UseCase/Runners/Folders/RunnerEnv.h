#pragma once
// The settings and collectors of one folder or tree run, shared by all of its
// folder levels: every file pair reads its switches here and adds its copies,
// index rows, notices and rejected passwords.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/PaintOutputSpec.h"
#include "Ruvex.Excel/Report/TreeReportStream.h"
#include "Ruvex.UseCase/RunLog/LogEntry.h"
#include "Ruvex.UseCase/Runners/Folders/MatchedBook.h"
#include "Ruvex.UseCase/Runners/Folders/PairComparisonKeeper.h"
#include "Ruvex.UseCase/Runners/Folders/WeightedProgressCursor.h"

namespace Ruvex::UseCase {

class FileSheetEdit;
struct RunnerEnv;

// One matched file pair of a folder level: its paths and names, the user's
// sheet edit when there is one, the copies `Spec` names, the pair's progress
// and the run it belongs to.
struct MatchedPair {
  const std::string& PathA;
  const std::string& PathB;
  const std::string& NameA;
  const std::string& NameB;
  FileSheetEdit* Edit;
  const Excel::PaintOutputSpec& Spec;
  Core::Common::IProgress* Progress;
  const RunnerEnv& Env;
};

// Reads, compares and paints one matched file pair (with the user's sheet edit
// when there is one) into the copies `Spec` names; never throws for the pair.
using MatchedPairStep = std::function<MatchedBook(const MatchedPair& pair)>;

// Hands a run's pairs and written files on as they come, for a caller that
// must not hold a run of thousands of pairs in memory: with `PairDone` set, the
// run's result lists neither, and each pair is forgotten once handed on.
struct RunStream {
  // Every pair as it finishes, in the order handled.
  std::function<void(const Core::Comparison::BookPairComparison& pair)> PairDone;
  // Every copy written, in the order written.
  std::function<void(const std::string& path)> OutputWritten;
  // Tree runs, around each folder level's pairs, depth first: as the level
  // begins (null for the top; else its subfolder pair with names, error and
  // unread sides, no contents), once its own pairs are all handed on, and once
  // its subfolders are done as well.
  std::function<void(const Core::Comparison::DirPairComparison* dir)> LevelBegun;
  std::function<void()> LevelPairsDone;
  std::function<void()> LevelDone;

  explicit operator bool() const noexcept { return static_cast<bool>(PairDone); }
};

struct RunnerEnv {
  Core::Comparison::ComparisonOptions Options;
  std::string WorkDir;
  std::string ComparisonId;
  Excel::PaintColors Colors;
  const std::map<std::string, std::string>* Passwords = nullptr;
  WeightedProgressCursor& Cursor;
  LogSink Log;
  std::vector<std::string>& Outputs;
  // The index of the report, written as entries come; null when outputs are off.
  Excel::Report::TreeReportStream* Report;
  std::vector<Excel::BookReadDiagnostics>& Diagnostics;
  bool ResetPaintedViews = false;
  bool WriteOutputs = true;
  bool ShowLegend = true;
  std::vector<std::string> RejectedPasswords;
  MatchedPairStep CompareMatched;
  PairComparisonKeeper Keeper;
  RunStream Stream;

  // With a stream, the copies written so far and the pair go to it and are not
  // kept; false without one.
  bool HandOnPair(const Core::Comparison::BookPairComparison& pair) {
    if (!Stream) return false;
    if (Stream.OutputWritten)
      for (const auto& path : Outputs) Stream.OutputWritten(path);
    Outputs.clear();
    Stream.PairDone(pair);
    return true;
  }
};

}  // namespace Ruvex::UseCase
