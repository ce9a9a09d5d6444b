// Executing a folder-tree comparison: level by level, depth first.

#include <cerrno>
#include <system_error>

#include <filesystem>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Core/Matching/Pairings.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Excel/Report/TreeReportBuilder.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/LocalClock.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/RunLog/ProgressText.h"
#include "Ruvex.UseCase/Runners/Folders/FilePairBatch.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderIndexEntries.h"
#include "Ruvex.UseCase/Runners/Folders/RunnerEnv.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/VirtualPaths.h"
#include "Ruvex.UseCase/Runners/RunProgress.h"
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"

namespace fs = std::filesystem;
using Ruvex::Core::Comparison::BookPairComparison;
using Ruvex::Core::Comparison::DirPairComparison;
using Ruvex::Core::Comparison::TreeComparison;
using Ruvex::Excel::Report::TreeReportDiff;
using Ruvex::Excel::Report::TreeReportEntry;
using Ruvex::Excel::Report::TreeReportEntryKind;
using Ruvex::Localization::Loc;

namespace Ruvex::UseCase {

namespace {

// Side A, number 3 and name Sales give a folder 【A3】Sales below the parent. The number is the one
// the index uses as the folder's DirId, so a result folder can be found from its row.
std::string TreeOutputFolder(const std::string& parent, char side, int id, const std::string& name) {
  return (fs::path(parent) / ("【" + std::string(1, side) + std::to_string(id) + "】" + name)).string();
}

// Does nothing when outputs are off, so callers need not ask. The mode 0700 limits the folder to
// its owner. A failure throws and is not caught during the walk, so it ends the run.
void CreateTreeOutputFolder(const RunnerEnv& env, const std::string& folder) {
  if (env.WriteOutputs && !Platform::CreateFolders(folder, 0700))
    throw std::system_error(errno, std::generic_category(), "cannot create an output folder");
}

// Builds the index row of a folder, with name and output empty for a side that lacks it. Error and
// virtual sides are not set here; ExecuteNode fills them in through OpenFolder once it knows them.
TreeReportEntry TreeFolderEntry(int depth, std::optional<std::string> nameA, std::optional<std::string> nameB,
                                TreeReportDiff diff, int id, std::optional<std::string> outA,
                                std::optional<std::string> outB) {
  return {.Depth = depth,
          .Kind = TreeReportEntryKind::Folder,
          .NameA = std::move(nameA),
          .NameB = std::move(nameB),
          .Diff = diff,
          .DirId = std::to_string(id),
          .OutputA = std::move(outA),
          .OutputB = std::move(outB)};
}

std::string TreeLastName(const std::string& path) { return FolderComparisonRunner::DirName(path); }

// The level hooks are optional one by one, even when the stream itself is in use, so this and the
// two functions below test their hook before calling it.
void BeginTreeLevel(const RunnerEnv& env, const DirPairComparison* dir) {
  if (env.Stream.LevelBegun) env.Stream.LevelBegun(dir);
}

void EndTreeLevelPairs(const RunnerEnv& env) {
  if (env.Stream.LevelPairsDone) env.Stream.LevelPairsDone();
}

void EndTreeLevel(const RunnerEnv& env) {
  if (env.Stream.LevelDone) env.Stream.LevelDone();
}

}  // namespace

// Does two things for an unreadable folder: it adds a notice to the run's diagnostics and returns
// the text for the folder pair's error. For a readable folder it adds nothing and returns no
// value, so it should be called once per folder to avoid doubled notices.
std::optional<std::string> TreeComparisonRunner::UnreadOneSide(RunnerEnv& env, char side, const DirInfo& folder) {
  if (!folder.Unreadable()) return std::nullopt;
  env.Diagnostics.push_back(
      Excel::BookReadDiagnostics::Empty().WithUnreadableFolder(std::string(1, side), folder.Path()));
  return UnreadFolderText({side});
}

// Walks a subtree that exists on one side only. Nothing is compared: its files are copied when
// outputs are on, entered in the index, logged and recorded as one-sided pairs, and then its
// subfolders follow in the same way. The counter is shared with the whole run, so folder numbers
// continue from the caller's. In a streamed run the pairs are handed on and the returned tree is
// empty.
TreeComparison TreeComparisonRunner::MirrorOneSideNode(const OneSideNode& node) {
  const DirInfo& folder = node.Folder;
  const char side = node.Side;
  const std::string& outputFolder = node.OutputFolder;
  const int folderId = node.FolderId, depth = node.Depth;
  int& counter = node.Counter;
  RunnerEnv& env = node.Env;
  const std::string& label = node.Label;
  const std::string rel = FilePairBatch::RelDir(label);
  const std::string sep = FilePairBatch::RelSeparator(label);
  std::vector<BookPairComparison> books;
  for (std::size_t i = 0; i < folder.Files().size(); ++i) {
    const std::string& name = folder.FileNames()[i];
    // File numbers start at 1, so the file at index 0 is number 1 of its folder.
    const auto entry = FolderIndexEntries::OnlySideFileEntry({.Depth = depth,
                                                              .DirId = std::to_string(folderId),
                                                              .FileNo = static_cast<int>(i) + 1,
                                                              .Side = side,
                                                              .Source = folder.Files()[i],
                                                              .Name = name,
                                                              .OutputFolder = outputFolder,
                                                              .ComparisonId = env.ComparisonId,
                                                              .Outputs = env.Outputs,
                                                              .Copy = env.WriteOutputs});
    if (env.Report) env.Report->Add(entry);
    // Only the name of the side that has the file is filled in, and no comparison is set. The
    // PairDone wrapper in Execute relies on that: a pair without a comparison counts as a
    // difference.
    BookPairComparison pair;
    if (side == 'A')
      pair.NameA = name;
    else
      pair.NameB = name;
    if (env.Log) {
      const auto a = TwoWayCliText::BookSide(rel, pair.NameA, sep, false);
      const auto b = TwoWayCliText::BookSide(rel, pair.NameB, sep, false);
      env.Log(LogEntry{"  A:" + a.Text + "  B:" + b.Text + "  " +
                       TwoWayCliText::BookResult(pair, Core::Comparison::TwoWayMarks::Of(pair))});
    }
    // Comes after the copy was made, because HandOnPair also sends the output paths gathered so
    // far and then clears them.
    if (env.HandOnPair(pair)) continue;
    books.push_back(std::move(pair));
  }
  // Must stand between the files and the subfolders, since a stream's receiver is told here that
  // the level's own pairs are complete.
  EndTreeLevelPairs(env);
  std::vector<DirPairComparison> dirs;
  for (const auto& sub : folder.Subdirs()) {
    // The number is taken before the recursion, so a folder comes before its contents: if this one
    // gets 4, its first subfolder gets 5, and the next sibling gets a number after those of the
    // whole subtree.
    const int id = ++counter;
    const std::string name = TreeLastName(sub->Path());
    const std::string out = TreeOutputFolder(outputFolder, side, id, name);
    CreateTreeOutputFolder(env, out);
    // Added before the recursion, so that the folder's row stands above the rows of its contents.
    if (env.Report)
      env.Report->Add(TreeFolderEntry(
          depth, side == 'A' ? std::optional(name) : std::nullopt, side == 'A' ? std::nullopt : std::optional(name),
          side == 'A' ? TreeReportDiff::OnlyA : TreeReportDiff::OnlyB, id,
          side == 'A' ? std::optional(out) : std::nullopt, side == 'A' ? std::nullopt : std::optional(out)));
    DirPairComparison pair;
    if (side == 'A')
      pair.NameA = name;
    else
      pair.NameB = name;
    // The pair has just its name at this point; the contents are attached after the walk, and not
    // at all in a streamed run.
    BeginTreeLevel(env, &pair);
    auto subtree = MirrorOneSideNode({.Folder = *sub,
                                      .Side = side,
                                      .OutputFolder = out,
                                      .FolderId = id,
                                      .Counter = counter,
                                      .Env = env,
                                      .Depth = depth + 1,
                                      .Label = ChildLabel(label, name)});
    EndTreeLevel(env);
    if (env.Stream) continue;
    pair.OneSide = std::make_shared<const TreeComparison>(std::move(subtree));
    dirs.push_back(std::move(pair));
  }
  TreeComparison tree;
  tree.BookPairs = Core::Comparison::SharedList<BookPairComparison>(std::move(books));
  tree.DirPairs = Core::Comparison::SharedList<DirPairComparison>(std::move(dirs));
  return tree;
}

// Compares one matched folder level: the file pairs first, then the subfolders in command-line
// order, calling itself for matched ones and MirrorOneSideNode for the others. Besides the
// returned tree it reports through node.HasDiff whether anything at or below the level differs. In
// a streamed run the tree comes back empty, so that flag and the marks in node.Streamed are what
// the caller has to go by.
TreeComparison TreeComparisonRunner::ExecuteNode(const Node& node) {
  TreeComparisonContext& context = node.Context;
  RunnerEnv& env = node.Env;
  const std::string &outA = node.OutA, &outB = node.OutB;
  const std::string &labelA = node.LabelA, &labelB = node.LabelB;
  int& counter = node.Counter;
  const int depth = node.Depth;
  StreamedMarks* const streamed = node.Streamed;
  if (context.FuzzyMatchingFellBack)
    env.Diagnostics.push_back(
        Excel::BookReadDiagnostics::Empty().WithFuzzyFallbackFolder(ProgressText::Pair(labelA, labelB)));
  const DirInfo& dirA = *context.DirA;
  const DirInfo& dirB = *context.DirB;
  // The pairing is a public member that can be changed after construction, so it is checked
  // against the list lengths before its indices are used.
  Core::Matching::Pairings::Validate(context.FilePairing, static_cast<int>(dirA.Files().size()),
                                     static_cast<int>(dirB.Files().size()), "ctx");
  // The paths of a virtual folder's files have to be registered before the batch below works on
  // them. They belong to the scope that Execute opens around the walk.
  if (dirA.Virtual())
    for (const auto& f : dirA.Files()) VirtualPaths::Add(f);
  if (dirB.Virtual())
    for (const auto& f : dirB.Files()) VirtualPaths::Add(f);
  // The edit lookup may return null, which means that the user has not touched the sheets of that
  // file pair. It does not create an edit, so running a comparison leaves the context's map of
  // edits as it was.
  FilePairBatch batch{context.FilePairing,
                      dirA.Files(),
                      dirB.Files(),
                      dirA.FileNames(),
                      dirB.FileNames(),
                      [&context](int a, int b) { return context.TryGetFileEdit(a, b); },
                      outA,
                      outB,
                      node.FolderId,
                      depth,
                      labelA,
                      labelB,
                      dirA.Virtual(),
                      dirB.Virtual()};
  // LevelDiffers is one flag for the whole run, set by the PairDone wrapper in Execute. It is
  // cleared before this level's files and read right after them, because the child levels further
  // down clear and set it again; the local variable keeps the answer for this level.
  if (streamed) streamed->LevelDiffers = false;
  auto books = FilePairBatch::CompareFilePairs(batch, env);
  bool differs = streamed && streamed->LevelDiffers;
  EndTreeLevelPairs(env);
  Core::Matching::Pairings::Validate(context.SubdirPairing, static_cast<int>(dirA.Subdirs().size()),
                                     static_cast<int>(dirB.Subdirs().size()), "ctx");
  // What a folder pair adds to the tree's mark besides its contents.
  const auto tallyEntry = [streamed](const DirPairComparison& pair) {
    if (!streamed) return;
    // The contents of an unread folder could not be checked, so the tree's mark gets a possible
    // difference on top of the mark for the entry itself. Without it such a tree could come out as
    // equal.
    if (pair.Error)
      streamed->Tree.Add({Core::Comparison::TwoWayContent::MaybeDiffers, Core::Comparison::TwoWayNaming::Same});
    streamed->Tree.Add(Core::Comparison::TwoWayMarks::OfEntry(pair));
  };
  std::vector<DirPairComparison> dirs;
  for (const auto& c : FilePairBatch::InCliOrder(context.SubdirPairing, dirA.SubdirNames(), dirB.SubdirNames())) {
    // A matched pair uses one number for both sides, so number 2 gives 【A2】 and 【B2】. The counter
    // is shared with the recursive calls, which keeps numbers unique over the tree.
    const int id = ++counter;
    if (!c.IsMatched()) {
      // A negative index means that the side has no such folder, so an unmatched entry with no A
      // index is on side B.
      const bool onA = c.A >= 0;
      const char side = onA ? 'A' : 'B';
      const DirInfo& sub = onA ? *dirA.Subdirs()[c.A] : *dirB.Subdirs()[c.B];
      const std::string& name = onA ? dirA.SubdirNames()[c.A] : dirB.SubdirNames()[c.B];
      const std::string out = TreeOutputFolder(onA ? outA : outB, side, id, name);
      CreateTreeOutputFolder(env, out);
      // Remembers the folder's row so that its error can be added after the walk. The zero is not
      // used as a row number without a report, as the later use tests for the report as well.
      std::size_t at = 0;
      if (env.Report)
        at = env.Report->Add(
            TreeFolderEntry(depth, onA ? std::optional(name) : std::nullopt, onA ? std::nullopt : std::optional(name),
                            onA ? TreeReportDiff::OnlyA : TreeReportDiff::OnlyB, id,
                            onA ? std::optional(out) : std::nullopt, onA ? std::nullopt : std::optional(out)));
      DirPairComparison pair;
      if (onA)
        pair.NameA = name;
      else
        pair.NameB = name;
      // Known before the walk; the notice is added after it, as the notices' order has it.
      if (sub.Unreadable()) pair.Error = UnreadFolderText({side});
      tallyEntry(pair);
      // A folder on one side is a difference by itself, even when it holds no workbook.
      differs = true;
      BeginTreeLevel(env, &pair);
      auto subtree = MirrorOneSideNode({.Folder = sub,
                                        .Side = side,
                                        .OutputFolder = out,
                                        .FolderId = id,
                                        .Counter = counter,
                                        .Env = env,
                                        .Depth = depth + 1,
                                        .Label = ChildLabel(onA ? labelA : labelB, name)});
      EndTreeLevel(env);
      pair.Error = UnreadOneSide(env, side, sub);
      // The row went in before the walk to stand above its contents, so the error is written into
      // it afterwards.
      if (pair.Error && env.Report) env.Report->OpenFolder(at).Error = pair.Error;
      if (streamed) continue;
      pair.OneSide = std::make_shared<const TreeComparison>(std::move(subtree));
      dirs.push_back(std::move(pair));
      continue;
    }
    const std::string& nameA = dirA.SubdirNames()[c.A];
    const std::string& nameB = dirB.SubdirNames()[c.B];
    const std::string childA = TreeOutputFolder(outA, 'A', id, nameA);
    const std::string childB = TreeOutputFolder(outB, 'B', id, nameB);
    CreateTreeOutputFolder(env, childA);
    CreateTreeOutputFolder(env, childB);
    std::size_t at = 0;
    // The row starts out as equal and is corrected below, once the subtree has been compared.
    if (env.Report)
      at = env.Report->Add(TreeFolderEntry(depth, nameA, nameB, TreeReportDiff::Same, id, childA, childB));
    TreeComparisonContext& child = context.SubdirChild(c.A, c.B);
    std::vector<char> unread;
    // Asks the child context and not this level's lists, because SubdirChild may have put a mirror
    // of the other side in place of an unreadable folder.
    if (child.DirA->Unreadable()) unread.push_back('A');
    if (child.DirB->Unreadable()) unread.push_back('B');
    std::vector<char> virtualSides;
    // Taken from this level's folders, not from the child's. An unread child of a real folder is
    // reported through its error instead, and the folders below it are then the ones marked as
    // virtual.
    if (dirA.Virtual()) virtualSides.push_back('A');
    if (dirB.Virtual()) virtualSides.push_back('B');
    DirPairComparison pair;
    pair.NameA = nameA;
    pair.NameB = nameB;
    pair.Error = UnreadFolderText(unread);
    if (!virtualSides.empty()) pair.VirtualSides = Core::Comparison::VirtualSideLetters(virtualSides);
    tallyEntry(pair);
    BeginTreeLevel(env, &pair);
    // Passed to the child by reference and set there in its last step, so it holds a result only
    // after the call below has returned.
    bool childDiffers = false;
    auto subtree = ExecuteNode({.Context = child,
                                .Env = env,
                                .OutA = childA,
                                .OutB = childB,
                                .FolderId = std::to_string(id),
                                .Counter = counter,
                                .Depth = depth + 1,
                                .LabelA = ChildLabel(labelA, nameA),
                                .LabelB = ChildLabel(labelB, nameB),
                                .Streamed = streamed,
                                .HasDiff = childDiffers});
    EndTreeLevel(env);
    differs = differs || childDiffers;
    // Added after the child's walk, so notices from inside the subtree come before the one about
    // the folder itself.
    for (char side : unread)
      env.Diagnostics.push_back(Excel::BookReadDiagnostics::Empty().WithUnreadableFolder(
          std::string(1, side), side == 'A' ? child.DirA->Path() : child.DirB->Path()));
    if (env.Report) {
      auto& entry = env.Report->OpenFolder(at);
      // A difference outranks a read failure: with both, the row shows Different and still carries
      // the error text. With an unread side and no difference found it shows Failed, so it does
      // not pass for equal.
      if (childDiffers || pair.Error) {
        entry.Diff = childDiffers ? TreeReportDiff::Different : TreeReportDiff::Failed;
        entry.Error = pair.Error;
      }
      if (!virtualSides.empty()) entry.VirtualSides = virtualSides;
    }
    if (streamed) continue;
    pair.Comparison = std::make_shared<const TreeComparison>(std::move(subtree));
    dirs.push_back(std::move(pair));
  }
  TreeComparison tree;
  tree.BookPairs = Core::Comparison::SharedList<BookPairComparison>(std::move(books));
  tree.DirPairs = Core::Comparison::SharedList<DirPairComparison>(std::move(dirs));
  // The lists are empty in a streamed run, so the tree could not show a difference and the flag
  // gathered along the way is used instead.
  node.HasDiff = streamed ? differs : tree.HasDiff();
  return tree;
}

// Runs a prepared tree comparison from start to end: it checks the arguments, creates the result
// folders, collects what the levels share in a RunnerEnv, walks the tree, logs the mark and
// notices and saves the index report. With outputs off it returns before the report and the result
// holds no paths. With a stream the result's tree and output list are empty, as the pairs and
// paths have gone to the caller.
TreeComparisonResult TreeComparisonRunner::Execute(TreeComparisonContext* context, const std::string& outputDir,
                                                   const FolderRunSettings& settings) {
  if (!context) throw Core::Common::ArgumentNullException("ctx");
  if (outputDir.empty()) throw Core::Common::ArgumentNullException("outputDir");
  if (!settings.Colors) throw Core::Common::ArgumentNullException("colors");
  UnfinishedResultFolder unfinished(outputDir);
  const auto& opts = settings.Options ? *settings.Options : context->Options();
  const std::string& topA = context->DirA->Path();
  const std::string& topB = context->DirB->Path();
  if (settings.Log) {
    settings.Log(LogEntry{Loc::Get("Log.TreeStart")});
    settings.Log(LogEntry{"A: " + topA});
    settings.Log(LogEntry{"B: " + topB});
  }
  // The byte total serves to weight the progress, so the tree is not summed when nobody listens.
  WeightedProgressCursor cursor(settings.Progress, settings.Progress ? SumMatchedBytes(*context) : 0, 0,
                                RunProgress::Painted);
  // Both top folders carry number 1, so comparing a folder Old with New gives 【A1】Old and 【B1】New.
  const std::string rootA = (fs::path(outputDir) / ("【A1】" + FolderComparisonRunner::DirName(topA))).string();
  const std::string rootB = (fs::path(outputDir) / ("【B1】" + FolderComparisonRunner::DirName(topB))).string();
  if (settings.WriteOutputs)
    for (const auto* folder : {&outputDir, &rootA, &rootB})
      if (!Platform::CreateFolders(*folder, 0700))
        throw std::system_error(errno, std::generic_category(), "cannot create the result folder");
  std::vector<std::string> outputs;
  // The index rows go to a temporary file of the report as the walk goes on.
  std::optional<Excel::Report::TreeReportStream> index;
  // Left empty when outputs are off, which turns into a null Report below and makes the walk skip
  // its index rows.
  if (settings.WriteOutputs) index.emplace(topA, topB, outputDir, true, rootA, rootB);
  std::vector<Excel::BookReadDiagnostics> diagnostics;
  // Number 1 belongs to the top folders. The walk adds one before it uses the counter, so the
  // first subfolder gets 2.
  int counter = 1;
  // The values are given by position and must follow the order of the members in RunnerEnv. The
  // cursor, the outputs and the diagnostics are held by reference, so they are declared before it
  // and have to outlive it.
  RunnerEnv env{
      opts,
      outputDir,
      Excel::OutputNaming::IdOf(outputDir),
      *settings.Colors,
      settings.Passwords,
      cursor,
      settings.Log,
      outputs,
      index ? &*index : nullptr,
      diagnostics,
      settings.ResetPaintedViews,
      settings.WriteOutputs,
      settings.ShowLegend,
      {},
      settings.CompareMatched ? settings.CompareMatched : MatchedPairStep(&FolderComparisonRunner::CompareMatched),
      {},
      settings.Stream};
  // A streamed run keeps no pair: the tree's mark and the folders' differences come from the pairs as they pass.
  StreamedMarks streamed;
  // Replaces the hook in the run's own copy of the stream and calls the caller's hook last, after
  // the marks are updated. A pair without a comparison, such as a file on one side or one that
  // could not be read, counts as a difference. Without a stream the hook must stay unset, because
  // a set PairDone is what makes HandOnPair treat the run as streamed.
  if (settings.Stream)
    env.Stream.PairDone = [&streamed, &settings](const BookPairComparison& pair) {
      streamed.Tree.Add(Core::Comparison::TwoWayMarks::Of(pair));
      if (!pair.Comparison || pair.Comparison->HasDiff()) streamed.LevelDiffers = true;
      settings.Stream.PairDone(pair);
    };
  RunnerScaffold::LogSection(settings.Log, "Log.ComparingFiles");
  TreeComparison tree;
  {
    // Its scope is the walk alone: it is opened before the first level registers virtual paths and
    // ends with this block, ahead of the log and the report.
    auto virtualPaths = VirtualPaths::Begin();
    bool hasDiff = false;
    BeginTreeLevel(env, nullptr);
    tree = ExecuteNode({.Context = *context,
                        .Env = env,
                        .OutA = rootA,
                        .OutB = rootB,
                        .FolderId = "1",
                        .Counter = counter,
                        .Depth = 0,
                        .LabelA = RootLabel(topA),
                        .LabelB = RootLabel(topB),
                        .Streamed = settings.Stream ? &streamed : nullptr,
                        .HasDiff = hasDiff});
    EndTreeLevel(env);
  }
  // HandOnPair passes on the copies written up to each pair. Paths added after the last pair are
  // still in the list, so they are sent here and then cleared, which leaves the result without
  // any.
  if (settings.Stream && settings.Stream.OutputWritten)
    for (const auto& path : outputs) settings.Stream.OutputWritten(path);
  if (settings.Stream) outputs.clear();
  if (settings.Log) {
    settings.Log(LogEntry{""});
    // A streamed tree has no pairs to take a mark from, so the mark comes from the running tally.
    const auto mark = settings.Stream
                          ? Core::Comparison::TwoWayMark{streamed.Tree.Content(), Core::Comparison::TwoWayNaming::Same}
                          : Core::Comparison::TwoWayMarks::Of(tree);
    settings.Log(LogEntry{ProgressText::ResultLine("Line.TreeResult", TwoWayCliText::Format(mark))});
  }
  auto merged = Excel::BookReadDiagnostics::MergeAll(diagnostics);
  // Dropped from the merged notices before they are logged or returned, so the log and the result
  // agree.
  if (opts.CompareByFormula) merged = merged.WithoutUncachedFormulas();
  RunnerScaffold::LogPaintedRootsAndNotices(
      settings.Log, merged, false,
      settings.WriteOutputs ? std::optional(std::vector<std::string>{rootA, rootB}) : std::nullopt);
  if (!settings.WriteOutputs) {
    // WriteReport, which is given the progress otherwise, is not reached on this path, so
    // completion is reported here.
    if (settings.Progress) settings.Progress->Report(1.0);
    RunnerScaffold::LogSection(settings.Log, "Log.Done");
    return TreeComparisonResult{tree, {}, std::nullopt, std::nullopt, std::nullopt, merged, env.RejectedPasswords};
  }
  // The last point in this method at which a cancel is checked before the report is saved.
  Core::Common::RunCancellation::ThrowIfRequested();
  // The index has a value here, since the branch without outputs has returned already.
  const std::string report = RunnerScaffold::WriteReport(
      outputDir, [&](const std::string& path) { index->Save(path, CurrentLocalTime()); }, settings.Progress,
      settings.Log);
  return TreeComparisonResult{tree, outputs, report, rootA, rootB, merged, env.RejectedPasswords};
}

}  // namespace Ruvex::UseCase
