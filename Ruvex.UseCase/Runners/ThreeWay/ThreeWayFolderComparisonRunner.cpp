/*
 * Compares three folders, O against A and B, by walking them side by side and matching their
 * entries into triples. Run prepares one shared Env and starts the walk. Node lists a level, pairs
 * its entries, compares the files, then passes subfolder triples to Dir, which classifies the
 * folder and calls Node again. Diagnostics, marks, outputs and report rows gather in Env along the
 * way, so the order of steps decides the order of rows and stream callbacks. Run then combines the
 * marks, creates the output roots and saves the report, in that order.
 */
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayFolderComparisonRunner.h"
#include "Ruvex.UseCase/RunLog/FuzzyFallbacks.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Comparison/ThreeWay/AddedPairing.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Core/Matching/FileNameFuzzyMatcher.h"
#include "Ruvex.Core/Matching/FuzzyNameMatcher.h"
#include "Ruvex.Core/Matching/NameEqualityMatcher.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/LocalClock.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Results/ThreeWayCliText.h"
#include "Ruvex.UseCase/Results/ThreeWayMarkText.h"
#include "Ruvex.UseCase/RunLog/ProgressText.h"
#include "Ruvex.UseCase/Runners/Folders/FilePairBatch.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderListing.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"
#include "Ruvex.UseCase/Runners/SelfComparison.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"

namespace Ruvex::UseCase {

namespace fs = std::filesystem;
using Core::Common::Side;
using Core::Comparison::ThreeWay::ThreeWayClass;
using Core::Comparison::ThreeWay::ThreeWayDirComparison;
using Core::Comparison::ThreeWay::ThreeWayTreeComparison;
using Excel::Report::ThreeWayTreeReportEntry;
using Runner = ThreeWayFolderComparisonRunner;
using OptText = Runner::OptText;
using Triple = std::array<int, 3>;
using Labels = std::array<OptText, 3>;

namespace {

// Index 0 is O, 1 is A and 2 is B in the three-element arrays here. The letters also go into
// output folder names and the lists of unreadable sides.
constexpr char kLetters[3] = {'O', 'A', 'B'};

std::string EntryName(const std::string& path) { return fs::path(path).filename().string(); }

std::vector<std::string> Names(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  names.reserve(paths.size());
  for (const auto& path : paths) names.push_back(EntryName(path));
  return names;
}

// An index of -1 marks a side that has no entry in the triple, and becomes an empty optional.
OptText At(const std::vector<std::string>& list, int index) {
  return index >= 0 ? OptText(list[static_cast<std::size_t>(index)]) : std::nullopt;
}

// Separates file system failures, which callers may turn into an unreadable side, a zero count or
// "not the same", from other exceptions, which they rethrow.
bool IsIoFailure(const std::exception& e) {
  return dynamic_cast<const fs::filesystem_error*>(&e) != nullptr ||
         dynamic_cast<const std::system_error*>(&e) != nullptr;
}

std::string LetterText(const std::vector<char>& sides) { return std::string(sides.begin(), sides.end()); }

// What the walk of one folder level gives back: its comparison (no files or
// folders with a stream), the sides that could not be listed there, and
// whether it holds a file at any depth.
struct NodeResult {
  ThreeWayTreeComparison Tree;
  // Only the sides that failed at this level; sides inherited as unreadable from a parent are left
  // out, so a failure is reported once, where it starts.
  std::vector<char> Became;
  bool HoldsFiles = false;
};

// Node and Dir call each other, going one level deeper per round. Env is held by reference and
// must outlive the walk.
struct Walk {
  Runner::Env& Env;
  // Starts at 1 because the top folder of a recursive run has the ID "1". It is raised before
  // descending and shared by all levels, so IDs are unique and depth-first: the first subfolder is
  // 2, a folder inside it 3, and the next subfolder of the top 4.
  int Counter = 1;

  // `listed` runs once the level is listed, before its files.
  NodeResult Node(const std::array<OptText, 3>& folders, const std::array<OptText, 3>& outs,
                  const std::string& folderId, std::optional<Side> deleted, int depth, const Labels& labels,
                  const std::vector<char>& inherited, const std::function<void(const std::vector<char>&)>& listed);
  // The bool tells whether the folder triple holds a file at any depth; Node needs it to answer
  // the same question for the parent.
  std::pair<ThreeWayDirComparison, bool> Dir(const std::array<OptText, 3>& folders, const std::array<OptText, 3>& outs,
                                             const std::string& id, std::optional<Side> deleted, int depth,
                                             const Labels& labels, const std::vector<char>& virtualSides);
};

ThreeWayTreeReportEntry DirEntry(const std::array<OptText, 3>& names, const std::array<OptText, 3>& outs, int depth,
                                 const std::string& id, const std::vector<char>& virtualSides) {
  ThreeWayTreeReportEntry entry;
  entry.Depth = depth;
  entry.Kind = Excel::Report::TreeReportEntryKind::Folder;
  entry.DirId = id;
  entry.NameO = names[0];
  entry.NameA = names[1];
  entry.NameB = names[2];
  entry.OutputO = outs[0];
  entry.OutputA = outs[1];
  entry.OutputB = outs[2];
  entry.VirtualSides = virtualSides;
  return entry;
}

// Handles one level in a fixed order: list the sides, mirror names onto unreadable ones, match,
// call `listed`, compare files, then descend. `deleted` names the side on which an enclosing
// folder is gone, and `inherited` the sides that were already unreadable above.
NodeResult Walk::Node(const std::array<OptText, 3>& folders, const std::array<OptText, 3>& outs,
                      const std::string& folderId, std::optional<Side> deleted, int depth, const Labels& labels,
                      const std::vector<char>& inherited, const std::function<void(const std::vector<char>&)>& listed) {
  // Inherited sides count as unreadable from the start, since their paths here are made up from
  // other sides and must not be listed.
  std::vector<char> unreadable = inherited, becameUnreadable;
  std::array<std::vector<std::string>, 3> files, dirs;
  for (int s = 0; s < 3; ++s) {
    const char letter = kLetters[s];
    if (!folders[s] || std::find(unreadable.begin(), unreadable.end(), letter) != unreadable.end()) continue;
    try {
      files[s] = FolderListing::ListExcelFiles(*folders[s]);
      if (Env.Recursive) dirs[s] = Runner::Subdirs(*folders[s]);
    } catch (const std::exception& e) {
      if (!IsIoFailure(e)) throw;
      // Without one of the top folders there is nothing to compare, so the run ends. Deeper down,
      // the failure only marks that side and the walk goes on.
      if (depth == 0) throw Excel::FolderUnreadableException(*folders[s], std::current_exception());
      unreadable.push_back(letter);
      becameUnreadable.push_back(letter);
      Env.AddDiagnostics(Excel::BookReadDiagnostics::Empty().WithUnreadableFolder(std::string(1, letter), *folders[s]));
      // The file listing may have succeeded before the subfolder listing failed. Both are cleared
      // so that the side is mirrored as a whole instead of mixing real and virtual entries.
      files[s].clear();
      dirs[s].clear();
    }
  }
  if (!unreadable.empty()) {
    // An unreadable side mirrors what the readable sides hold, as virtual entries.
    const auto isUnreadable = [&](int s) {
      return std::find(unreadable.begin(), unreadable.end(), kLetters[s]) != unreadable.end();
    };
    // Collects the union of names on the readable sides, ignoring case and keeping the first
    // spelling in the order O, A, B. If O has "Plan.xlsx" and A has "plan.xlsx", an unreadable B
    // gets just "Plan.xlsx".
    const auto virtualNames = [&](const std::array<std::vector<std::string>, 3>& lists) {
      std::vector<std::string> names;
      for (int s = 0; s < 3; ++s) {
        if (!folders[s] || isUnreadable(s)) continue;
        for (const auto& path : lists[s]) {
          const std::string name = EntryName(path);
          const bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return Core::Text::CompareOrdinalIgnoreCase(n, name) == 0;
          });
          if (!seen) names.push_back(name);
        }
      }
      return names;
    };
    const auto fileNames = virtualNames(files), dirNames = virtualNames(dirs);
    for (int s = 0; s < 3; ++s) {
      if (!folders[s] || !isUnreadable(s)) continue;
      for (const auto& name : fileNames) {
        files[s].push_back((fs::path(*folders[s]) / name).string());
        // The path looks like any other in the list, so it is recorded here to let the file loop
        // tell it from a file that was really listed. Folders need no record, because their side
        // is found in `unreadable`.
        Env.VirtualPaths.insert(files[s].back());
      }
      for (const auto& name : dirNames) dirs[s].push_back((fs::path(*folders[s]) / name).string());
    }
  }
  // The matchers serve the whole walk and keep their fallback counts, so the count before this
  // level is needed to see whether this level added any.
  const int fallbacksBefore = FuzzyFallbacksOf(Env.FileMatcher) + FuzzyFallbacksOf(Env.FolderMatcher);
  const auto fileTriples =
      Runner::InCliOrder(Runner::Triples(*Env.FileMatcher, Names(files[0]), Names(files[1]), Names(files[2])), files[0],
                         files[1], files[2]);
  // Stays empty in a flat run, so the folder loop below does nothing.
  std::vector<Triple> dirTriples;
  if (Env.Recursive)
    dirTriples = Runner::InCliOrder(Runner::Triples(*Env.FolderMatcher, Names(dirs[0]), Names(dirs[1]), Names(dirs[2])),
                                    dirs[0], dirs[1], dirs[2]);
  if (ReportFuzzyFallbackOfMatchers(fallbacksBefore, {Env.FileMatcher, Env.FolderMatcher}))
    Env.AddDiagnostics(Excel::BookReadDiagnostics::Empty().WithFuzzyFallbackFolder(
        Env.Recursive ? OptText(ProgressText::Triple(labels[1], labels[0], labels[2])) : std::nullopt));
  // Has to come before the file loop: the callback adds the folder's own report row and opens the
  // stream level, and the file rows and results must follow them.
  listed(becameUnreadable);

  std::vector<Runner::FileComparison> fileList;
  int n = 0;
  for (const Triple& triple : fileTriples) {
    ++n;
    Runner::FileSlot slot;
    slot.O = At(files[0], triple[0]);
    slot.A = At(files[1], triple[1]);
    slot.B = At(files[2], triple[2]);
    slot.OutO = outs[0];
    slot.OutA = outs[1];
    slot.OutB = outs[2];
    // The number is the triple's position after sorting, starting at 1. The second file triple in
    // folder 3 gets "3-2"; in a flat run the folder ID is empty, which gives "-2".
    slot.Id = folderId + "-" + std::to_string(n);
    Labels fileLabels;
    std::array<OptText, 3> fileNames;
    std::vector<char> virtualSides;
    for (int s = 0; s < 3; ++s) {
      const OptText& path = slot.Path(kLetters[s]);
      if (!path) continue;
      fileNames[s] = EntryName(*path);
      fileLabels[s] =
          Env.Recursive && labels[s] ? TreeComparisonRunner::ChildLabel(*labels[s], *fileNames[s]) : *fileNames[s];
      if (Env.IsVirtual(path)) virtualSides.push_back(kLetters[s]);
    }
    slot.Label = ProgressText::Triple(fileLabels[1], fileLabels[0], fileLabels[2]);
    // The entry logged before a comparison and the one with its result share this key, which ties
    // the two together.
    const std::string key = std::string("file") + '\0' + slot.Id;
    // A comparison needs O and at least one other side. Such triples are logged twice, before and
    // after the work; the rest get a single entry with sides and result together.
    const bool compared = slot.O && (slot.A || slot.B);
    std::string sides;
    if (Env.Log) {
      const ThreeWayCliText::Sides roots{FilePairBatch::RelDir(labels[0]), FilePairBatch::RelDir(labels[1]),
                                         FilePairBatch::RelDir(labels[2])};
      const ThreeWayCliText::Sides separators{FilePairBatch::RelSeparator(labels[0]),
                                              FilePairBatch::RelSeparator(labels[1]),
                                              FilePairBatch::RelSeparator(labels[2])};
      sides = "  " + ThreeWayCliText::FileSidesText(fileNames[0], fileNames[1], fileNames[2], roots, separators,
                                                    LetterText(virtualSides));
      if (compared) Env.Log(LogEntry{sides, false, key});
    }
    auto file = Runner::File(Env, slot, deleted);
    if (!virtualSides.empty()) file.VirtualSides = std::make_shared<const std::vector<char>>(virtualSides);
    const auto mark = Core::Comparison::ThreeWay::ThreeWayMarks::Of(file);
    // Marks are gathered apart from the result lists, so the overall mark can be built even when a
    // stream takes the results and the lists stay empty.
    Env.TreeMarks.Add(mark);
    if (Env.Log) {
      std::string result = ThreeWayMarkText::Format(mark);
      if (auto reason = ThreeWayCliText::Reason(file)) result += "  " + *reason;
      if (compared)
        Env.Log(LogEntry{"  " + result, true, key});
      else
        Env.Log(LogEntry{sides + "  " + result});
    }
    if (auto* index = Env.Index()) {
      auto entry = Runner::FileEntry(Env, slot, file, depth, folderId, n);
      // Must run after the file was processed and before the row is added, so that the row names
      // only output files that are on disk.
      Runner::KeepExistingOutputs(entry);
      index->Add(entry);
    }
    Env.HandOnOutputs();
    // With a stream, each result is handed over at once and not kept, which leaves the returned
    // file list empty.
    if (Env.Stream)
      Env.Stream.FileDone(file);
    else
      fileList.push_back(std::move(file));
  }
  // Called even when the level has no files, and before the first subfolder is entered.
  if (Env.Stream.LevelFilesDone) Env.Stream.LevelFilesDone();
  bool holdsFiles = !fileTriples.empty();

  std::vector<ThreeWayDirComparison> dirList;
  for (const Triple& triple : dirTriples) {
    const std::string id = std::to_string(++Counter);
    std::array<OptText, 3> sub, subOuts;
    Labels subLabels;
    std::vector<char> virtualSides;
    for (int s = 0; s < 3; ++s) {
      sub[s] = At(dirs[s], triple[static_cast<std::size_t>(s)]);
      if (!sub[s]) continue;
      const std::string name = EntryName(*sub[s]);
      if (labels[s]) subLabels[s] = TreeComparisonRunner::ChildLabel(*labels[s], name);
      // Uses inherited and new failures alike. Dir passes the list on as `inherited`, so
      // everything below an unreadable folder stays virtual on that side.
      if (std::find(unreadable.begin(), unreadable.end(), kLetters[s]) != unreadable.end())
        virtualSides.push_back(kLetters[s]);
      // Nests the output folder in its parent's and puts side and ID before the name: folder
      // "Data" on side B with ID 4 becomes "【B4】Data". This only builds the path; nothing is
      // created here.
      if (outs[s]) subOuts[s] = (fs::path(*outs[s]) / ("【" + std::string(1, kLetters[s]) + id + "】" + name)).string();
    }
    auto [dir, subHoldsFiles] = Dir(sub, subOuts, id, deleted, depth, subLabels, virtualSides);
    holdsFiles = holdsFiles || subHoldsFiles;
    if (!Env.Stream) dirList.push_back(std::move(dir));
  }
  NodeResult result;
  result.Tree.Files = Core::Comparison::SharedList<Runner::FileComparison>(std::move(fileList));
  result.Tree.Dirs = Core::Comparison::SharedList<ThreeWayDirComparison>(std::move(dirList));
  result.Became = std::move(becameUnreadable);
  result.HoldsFiles = holdsFiles;
  return result;
}

// Walks one folder triple. Names and the deleted side are settled first, the class once the sides
// are listed, and the folder's own mark last, when it is known whether there are files below.
std::pair<ThreeWayDirComparison, bool> Walk::Dir(const std::array<OptText, 3>& folders,
                                                 const std::array<OptText, 3>& outs, const std::string& id,
                                                 std::optional<Side> deleted, int depth, const Labels& labels,
                                                 const std::vector<char>& virtualSides) {
  std::array<OptText, 3> names;
  for (int s = 0; s < 3; ++s)
    if (folders[s]) names[s] = EntryName(*folders[s]);
  const bool o = folders[0].has_value(), a = folders[1].has_value(), b = folders[2].has_value();
  // If O has the folder and exactly one of A and B lacks it, that side counts as having deleted
  // everything below. A deletion found higher up is kept, so the contents are judged against the
  // outermost one.
  std::optional<Side> walkDeleted = deleted;
  if (o && a && !b && !deleted) walkDeleted = Side::B;
  if (o && !a && b && !deleted) walkDeleted = Side::A;

  ThreeWayDirComparison dir;
  dir.NameO = names[0];
  dir.NameA = names[1];
  dir.NameB = names[2];
  if (!virtualSides.empty()) dir.VirtualSides = std::make_shared<const std::vector<char>>(virtualSides);
  // Set only when there is a report. It keeps the place of the folder's row, which is written
  // before the contents and has to be corrected after them.
  std::optional<std::size_t> row;
  // What the folder triple is, once its sides are listed: its row comes before its contents.
  const auto listed = [&](const std::vector<char>& became) {
    // Stays empty when all three sides have the folder, or when its absence already follows from a
    // deletion above. A folder only in O is Same, as both sides dropped it.
    std::optional<ThreeWayClass> presence;
    if (o && !a && !b) {
      if (!deleted) presence = ThreeWayClass::Same;
    } else if (o && (a != b)) {
      // The comparison is exact, so a change of case counts as a rename. With O and A present
      // under one name, the change is B's, which deleted it; under different names, A's rename
      // meets B's deletion and gives Conflict.
      const bool sameName = names[a ? 1 : 2] == names[0];
      if (!deleted)
        presence = sameName ? (a ? ThreeWayClass::B : ThreeWayClass::A) : ThreeWayClass::Conflict;
      else if (!sameName)
        presence = ThreeWayClass::Conflict;
    } else if (!o && a && b) {
      // The listing checks come first so that SameTree runs only on two folders that were really
      // listed. Two added folders that differ or could not be compared become ConflictUnverified.
      presence = became.empty() && virtualSides.empty() && Runner::SameTree(*folders[1], *folders[2])
                     ? ThreeWayClass::Same
                     : ThreeWayClass::ConflictUnverified;
    } else if (!o && a) {
      // An addition by A normally belongs to A alone, but inside a folder that B deleted it
      // contradicts the deletion. The B case below mirrors this.
      presence = deleted == Side::B ? ThreeWayClass::Conflict : ThreeWayClass::A;
    } else if (!o && b) {
      presence = deleted == Side::A ? ThreeWayClass::Conflict : ThreeWayClass::B;
    }
    dir.Presence = presence;
    dir.Error = TreeComparisonRunner::UnreadFolderText(became);
    if (!became.empty()) dir.UnreadSides = std::make_shared<const std::vector<char>>(became);
    if (auto* index = Env.Index()) {
      auto entry = DirEntry(names, outs, depth, id, virtualSides);
      if (dir.Error) {
        entry.Note = dir.Error;
        entry.UnreadSides = became;
      }
      row = index->Add(entry);
    }
    // The pointer refers to Dir's local object, whose names, class and error are set by now. It is
    // valid only while Dir runs, because the object is moved out on return.
    if (Env.Stream.LevelBegun) Env.Stream.LevelBegun(&dir);
  };
  // `listed` runs inside this call and fills `dir` and `row`, so neither may be relied on before
  // it returns.
  auto contents = Node(folders, outs, id, walkDeleted, depth + 1, labels, virtualSides, listed);
  // Its output folders exist now if anything was written into them.
  if (row) Runner::KeepExistingOutputs(Env.Report->OpenFolder(*row));
  if (Env.Stream.LevelDone) Env.Stream.LevelDone();
  // Has to wait for the walk of the contents, since the folder's own mark depends on whether files
  // were found below.
  if (auto own = Core::Comparison::ThreeWay::ThreeWayMarks::OwnOfDir(dir, contents.HoldsFiles)) Env.TreeMarks.Add(*own);
  // With a stream the contents were already handed over, so the field is left unset.
  if (!Env.Stream) dir.Contents = std::make_shared<const ThreeWayTreeComparison>(std::move(contents.Tree));
  return {std::move(dir), contents.HoldsFiles};
}

}  // namespace

// Runs in stages that depend on each other: check the arguments, name the roots, fill Env, walk,
// combine the marks, create the roots, then save the report. Without an output folder there are no
// roots and no report, and only the comparison is returned.
ThreeWayFolderComparisonResult ThreeWayFolderComparisonRunner::Run(const ThreeWayRunRequest& request,
                                                                   const Settings& settings) {
  const std::string &folderO = request.O, &folderA = request.A, &folderB = request.B;
  const Core::Comparison::ComparisonOptions& options = request.Options;
  const OptText& outputDir = request.OutputDir;
  if (folderO.empty()) throw Core::Common::ArgumentNullException("folderO");
  if (folderA.empty()) throw Core::Common::ArgumentNullException("folderA");
  if (folderB.empty()) throw Core::Common::ArgumentNullException("folderB");
  SelfComparison::RejectFolders(folderO, folderA, folderB);
  UnfinishedResultFolder unfinished(outputDir.value_or(""));
  // Agrees with Walk::Counter starting at 1. A flat run has no folder numbers, so its roots begin
  // with "【O】" instead of "【O1】".
  const std::string topId = settings.Recursive ? "1" : "";
  const std::string folders[3] = {folderO, folderA, folderB};
  ThreeWayPainted roots;
  if (outputDir) {
    const auto root = [&](int s) {
      return (fs::path(*outputDir) /
              ("【" + std::string(1, kLetters[s]) + topId + "】" + FolderComparisonRunner::DirName(folders[s])))
          .string();
    };
    roots = {root(0), root(1), root(2)};
  }
  // Env gets raw pointers to these, so they must stay alive until the walk is over. Files and
  // folders have separate matchers because their fuzzy matching differs.
  std::unique_ptr<Matcher> fileMatcher, folderMatcher;
  if (options.EnableFuzzyNameMatching) {
    fileMatcher = std::make_unique<Core::Matching::FileNameFuzzyMatcher>();
    folderMatcher = std::make_unique<Core::Matching::FuzzyNameMatcher>();
  } else {
    fileMatcher = std::make_unique<Core::Matching::NameEqualityMatcher>();
    folderMatcher = std::make_unique<Core::Matching::NameEqualityMatcher>();
  }
  // A result folder without an ID fails here, before anything is read.
  const OptText id = outputDir ? OptText(Excel::OutputNaming::IdOf(*outputDir)) : std::nullopt;

  Env env;
  env.Options = options;
  env.Passwords = settings.Passwords;
  env.ComparisonId = id;
  env.ResetPaintedViews = settings.ResetPaintedViews;
  env.ShowLegend = settings.ShowLegend;
  env.Recursive = settings.Recursive;
  env.FileMatcher = fileMatcher.get();
  env.FolderMatcher = folderMatcher.get();
  // Adds up the files of the three sides, not the triples: a workbook present in all three counts
  // as 3.
  env.TotalFiles = CountFiles(folderO, settings.Recursive) + CountFiles(folderA, settings.Recursive) +
                   CountFiles(folderB, settings.Recursive);
  env.Progress = settings.Progress;
  env.Log = settings.Log;
  const LogSink& log = settings.Log;
  if (log) {
    log(LogEntry{Localization::Loc::Get(settings.Recursive ? "Log.TreeStart" : "Log.FolderStart")});
    for (int s = 0; s < 3; ++s) log(LogEntry{std::string(1, kLetters[s]) + ": " + folders[s]});
  }
  RunnerScaffold::LogSection(log, "Log.ComparingFiles");

  env.Stream = settings.Stream;
  // The roots exist when the report is saved: they are made below, before it.
  if (outputDir)
    env.ReportSpec = Excel::Report::ThreeWayTreeReportSpec{Core::Common::FullPath(folderO),
                                                           Core::Common::FullPath(folderA),
                                                           Core::Common::FullPath(folderB),
                                                           *outputDir,
                                                           {},
                                                           roots.O,
                                                           roots.A,
                                                           roots.B,
                                                           settings.Recursive};

  Walk walk{env};
  const Labels labels{TreeComparisonRunner::RootLabel(folderO), TreeComparisonRunner::RootLabel(folderA),
                      TreeComparisonRunner::RootLabel(folderB)};
  // Starts at depth 0, where a folder that cannot be listed ends the run, with no deleted side and
  // no unreadable ones.
  auto top = walk.Node({folderO, folderA, folderB}, {roots.O, roots.A, roots.B}, topId, std::nullopt, 0, labels, {},
                       [&env](const std::vector<char>&) {
                         // The result folder is made once the top folders could be listed.
                         env.Index();
                         // A null pointer stands for the top level, which has no folder entry of
                         // its own; Dir passes its entry for the levels below.
                         if (env.Stream.LevelBegun) env.Stream.LevelBegun(nullptr);
                       });
  if (env.Stream.LevelDone) env.Stream.LevelDone();
  auto comparison = std::make_shared<const ThreeWayTreeComparison>(std::move(top.Tree));
  // Built from the marks collected during the walk, not from `comparison`, which holds empty lists
  // when a stream took the results.
  const auto mark = Core::Comparison::ThreeWay::ThreeWayMark::Container(env.TreeMarks.Marks(), {}, {},
                                                                        Core::Comparison::ThreeWay::MarkRelation::None);
  if (log) {
    log(LogEntry{""});
    log(LogEntry{ProgressText::ResultLine(settings.Recursive ? "Line.TreeResult" : "Line.FolderResult",
                                          ThreeWayMarkText::Format(mark))});
  }
  auto diagnostics = env.Diagnostics;
  // Notices about uncached formulas are dropped when the formulas themselves are compared.
  if (options.CompareByFormula) diagnostics = diagnostics.WithoutUncachedFormulas();
  // Done even if the walk wrote nothing into a root, so the three paths that are logged, linked in
  // the report and returned exist.
  if (outputDir)
    for (const auto* root : {&roots.O, &roots.A, &roots.B}) Platform::CreatePrivateFolders(**root);
  RunnerScaffold::LogPaintedRootsAndNotices(
      log, diagnostics, true,
      outputDir ? std::optional<std::vector<std::string>>({*roots.O, *roots.A, *roots.B}) : std::nullopt);

  // The last chance to stop before the report is written; a run cancelled by now leaves no report.
  Core::Common::RunCancellation::ThrowIfRequested();
  ThreeWayFolderComparisonResult result;
  if (outputDir) {
    auto* index = env.Index();
    result.ReportPath = RunnerScaffold::WriteReport(
        *outputDir, [&](const std::string& path) { index->Save(path, CurrentLocalTime()); }, settings.Progress, log);
  } else {
    RunnerScaffold::LogSection(log, "Log.Done");
  }
  if (settings.Progress) settings.Progress->Report(1.0);
  result.Comparison = std::move(comparison);
  result.ReadDiagnostics = std::move(diagnostics);
  result.OutputPaths = std::move(env.Outputs);
  result.Roots = outputDir ? roots : ThreeWayPainted{};
  result.RejectedPasswords = std::move(env.RejectedPasswords);
  result.Mark = mark;
  return result;
}

// Uses O as the pivot: its names are matched with A and with B separately, then names left over on
// both sides are paired with each other. For O {x, y}, A {x, z}, B {y, z} this gives {0, 0, -1},
// {1, -1, 0} and, if the two z are paired, {-1, 1, 1}.
std::vector<Triple> ThreeWayFolderComparisonRunner::Triples(Matcher& matcher, const std::vector<std::string>& namesO,
                                                            const std::vector<std::string>& namesA,
                                                            const std::vector<std::string>& namesB) {
  // Fills `ofO` with the partner's index for each O name, or -1, and `added` with the indexes in
  // `side` that no O name took.
  const auto partners = [&](const std::vector<std::string>& side, std::vector<int>& ofO, std::vector<int>& added) {
    ofO.assign(namesO.size(), -1);
    std::vector<char> paired(side.size(), 0);
    for (const auto& c : matcher.MakePairs(namesO, side)) {
      // The matcher's result can also hold entries without a partner; their indexes must not be
      // used to address the vectors.
      if (!c.IsMatched()) continue;
      ofO[static_cast<std::size_t>(c.A)] = c.B;
      paired[static_cast<std::size_t>(c.B)] = 1;
    }
    for (std::size_t i = 0; i < side.size(); ++i)
      if (!paired[i]) added.push_back(static_cast<int>(i));
  };
  std::vector<int> aOfO, bOfO, addedA, addedB;
  partners(namesA, aOfO, addedA);
  partners(namesB, bOfO, addedB);
  std::vector<Triple> triples;
  // Each O name yields a triple, even if neither side matched it, so a file deleted on both sides
  // is still seen.
  for (std::size_t o = 0; o < namesO.size(); ++o) triples.push_back({static_cast<int>(o), aOfO[o], bOfO[o]});
  const auto pairs = Core::Comparison::ThreeWay::AddedPairing::Pair(
      addedA, addedB, [&](int i) { return namesA[static_cast<std::size_t>(i)]; },
      [&](int i) { return namesB[static_cast<std::size_t>(i)]; });
  for (const auto& match : pairs.Matches) triples.push_back({-1, match.A, match.HasB ? match.B : -1});
  for (int b : pairs.OnlyB) triples.push_back({-1, -1, b});
  return triples;
}

// The triples hold indexes, so the path lists must be in the same order as the name lists they
// were built from.
std::vector<Triple> ThreeWayFolderComparisonRunner::InCliOrder(std::vector<Triple> triples,
                                                               const std::vector<std::string>& pathsO,
                                                               const std::vector<std::string>& pathsA,
                                                               const std::vector<std::string>& pathsB) {
  const auto name = [](const std::vector<std::string>& paths, int i) {
    return i >= 0 ? OptText(EntryName(paths[static_cast<std::size_t>(i)])) : std::nullopt;
  };
  return ThreeWayCliText::ByName(
      std::move(triples), [&](const Triple& t) { return name(pathsO, t[0]); },
      [&](const Triple& t) { return name(pathsA, t[1]); }, [&](const Triple& t) { return name(pathsB, t[2]); });
}

// Leaves out symbolic links, so the walk cannot loop through them. Sorting removes the dependence
// on the unspecified order of the directory iterator. A listing failure throws, and Node and
// CountFiles deal with it.
std::vector<std::string> ThreeWayFolderComparisonRunner::Subdirs(const std::string& folder) {
  std::vector<std::string> dirs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_symlink() || !entry.is_directory()) continue;
    dirs.push_back(entry.path().string());
  }
  std::stable_sort(dirs.begin(), dirs.end(), [](const std::string& x, const std::string& y) {
    return Core::Text::CompareOrdinalIgnoreCase(x, y) < 0;
  });
  return dirs;
}

// A failure costs only the folder it happens in, with what lies below, because each recursive call
// catches its own. If a folder has 5 files but its subfolders cannot be listed, it counts as 0,
// not 5.
int ThreeWayFolderComparisonRunner::CountFiles(const std::string& folder, bool recursive) {
  try {
    int count = static_cast<int>(FolderListing::ListExcelFiles(folder).size());
    if (recursive)
      for (const auto& sub : Subdirs(folder)) count += CountFiles(sub, true);
    return count;
  } catch (const std::exception& e) {
    if (IsIoFailure(e)) return 0;
    throw;
  }
}

// Compares all files below both folders, not only workbooks, by relative path and then by content.
// Links are ignored, and a directory without files makes no difference. A read failure gives
// false, so the caller never reports Same for trees that were not fully read.
bool ThreeWayFolderComparisonRunner::SameTree(const std::string& folderA, const std::string& folderB) {
  const auto list = [](const std::string& root) {
    std::vector<std::string> files;
    // Links are not followed, so the listing always ends.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_symlink() || entry.is_directory()) continue;
      files.push_back(fs::relative(entry.path(), root).string());
    }
    // Iteration order is unspecified, so without sorting, equal trees could yield unequal lists.
    std::sort(files.begin(), files.end());
    return files;
  };
  try {
    const auto a = list(folderA), b = list(folderB);
    // Differing names or counts settle the matter before any file content is compared.
    if (a != b) return false;
    for (const auto& rel : a)
      if (!SameFile((fs::path(folderA) / rel).string(), (fs::path(folderB) / rel).string())) return false;
    return true;
  } catch (const std::exception& e) {
    if (IsIoFailure(e)) return false;
    throw;
  }
}

// Clears output paths that do not exist on disk, so the report does not point to them. It is used
// on file rows before they are added and on folder rows after their contents are done, since
// output folders may appear only during the walk.
void ThreeWayFolderComparisonRunner::KeepExistingOutputs(ThreeWayTreeReportEntry& row) {
  const bool folder = row.Kind == Excel::Report::TreeReportEntryKind::Folder;
  for (auto* output : {&row.OutputO, &row.OutputA, &row.OutputB}) {
    if (!*output) continue;
    // The overloads taking an error code do not throw; a path that cannot be checked counts as
    // absent and is cleared.
    std::error_code error;
    const bool exists = folder ? fs::is_directory(**output, error) : fs::is_regular_file(**output, error);
    if (!exists) output->reset();
  }
}

}  // namespace Ruvex::UseCase
