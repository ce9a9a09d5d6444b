// Walking one folder level: the file pairs in display order, one log line each.

#include "Ruvex.UseCase/Runners/Folders/FilePairBatch.h"

#include <cstdint>

#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Common/SizedParallelism.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Runners/FileSheetEdit.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderIndexEntries.h"
#include "Ruvex.UseCase/Runners/Folders/RunnerEnv.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"

using Ruvex::Core::Comparison::BookPairComparison;
using Ruvex::Core::Comparison::TwoWayMarks;

namespace Ruvex::UseCase {

namespace {

std::string BatchLine(const SideValue& a, const SideValue& b) { return "  A:" + a.Text + "  B:" + b.Text; }

// Names the log line of one matched pair. The NUL characters keep the fields apart: without them
// folder "1" with pair 12 and folder "11" with pair 2 would both give "book112". They are added as
// single characters because a "\0" literal would append nothing.
std::string BatchUnitKey(const std::string& dirId, int n) {
  std::string key = "book";
  key += '\0';
  key += dirId;
  key += '\0';
  key += std::to_string(n);
  return key;
}

void BatchLog(const RunnerEnv& env, std::string text, bool append = false,
              std::optional<std::string> key = std::nullopt) {
  // The sink is optional; without one the line is dropped.
  if (env.Log) env.Log(LogEntry{std::move(text), append, std::move(key)});
}

}  // namespace

// Walks the level's pairs once. One-sided pairs are logged and listed at once, matched ones go
// through env.CompareMatched. Outputs, rejected passwords, diagnostics and report entries collect
// in env, so they outlast the call even when the returned list is empty. That list holds just the
// pairs that env.HandOnPair did not take.
std::vector<BookPairComparison> FilePairBatch::CompareFilePairs(const FilePairBatch& batch, RunnerEnv& env) {
  const std::optional<std::string> relA = RelDir(batch.RelA);
  const std::optional<std::string> relB = RelDir(batch.RelB);
  const std::string sepA = RelSeparator(batch.RelA);
  const std::string sepB = RelSeparator(batch.RelB);
  std::vector<BookPairComparison> results;
  // A streamed run hands its pairs on, so no room is reserved for them.
  if (!env.Stream) results.reserve(batch.Pairing.size());
  int n = 0;
  for (const auto& c : InCliOrder(batch.Pairing, batch.NamesA, batch.NamesB)) {
    // A cancelled run stops between file pairs.
    Core::Common::RunCancellation::ThrowIfRequested();
    // Counted before the branch, so one-sided pairs use up a number as well: with matched, only A,
    // matched, the last pair is number 3.
    ++n;
    if (!c.IsMatched()) {
      // A missing side has a negative index. Only the present side may be looked up, since at()
      // throws for a negative index.
      const bool onA = c.A >= 0;
      BookPairComparison pair;
      if (onA)
        pair.NameA = batch.NamesA.at(c.A);
      else
        pair.NameB = batch.NamesB.at(c.B);
      BatchLog(env, BatchLine(TwoWayCliText::BookSide(relA, pair.NameA, sepA, false),
                              TwoWayCliText::BookSide(relB, pair.NameB, sepB, false)) +
                        "  " + TwoWayCliText::BookResult(pair, TwoWayMarks::Of(pair)));
      // The call is made even without a report, since it is also given env.Outputs and the copy
      // switch.
      const auto entry =
          FolderIndexEntries::OnlySideFileEntry({.Depth = batch.Depth,
                                                 .DirId = batch.DirId,
                                                 .FileNo = n,
                                                 .Side = onA ? 'A' : 'B',
                                                 .Source = onA ? batch.FilesA.at(c.A) : batch.FilesB.at(c.B),
                                                 .Name = onA ? batch.NamesA.at(c.A) : batch.NamesB.at(c.B),
                                                 .OutputFolder = onA ? batch.DirA : batch.DirB,
                                                 .ComparisonId = env.ComparisonId,
                                                 .Outputs = env.Outputs,
                                                 .Copy = env.WriteOutputs});
      if (env.Report) env.Report->Add(entry);
      // True means the pair was taken over, so it is not kept here as well.
      if (env.HandOnPair(pair)) continue;
      results.push_back(std::move(pair));
      continue;
    }
    const std::string& pathA = batch.FilesA.at(c.A);
    const std::string& pathB = batch.FilesB.at(c.B);
    const std::string& nameA = batch.NamesA.at(c.A);
    const std::string& nameB = batch.NamesB.at(c.B);
    // The third pair of folder "2" gets "2-3", and its painted copies get the prefixes 【A2-3】 and
    // 【B2-3】, which keep equally named books apart in one output folder.
    const std::string number = batch.DirId + "-" + std::to_string(n);
    const Excel::PaintOutputSpec spec{batch.DirA, "【A" + number + "】", batch.DirB, "【B" + number + "】"};
    const std::string key = BatchUnitKey(batch.DirId, n);
    // Logs the first half of the line before the comparison starts, so a long pair is visible
    // while it runs. The result is appended later under the same key.
    BatchLog(env,
             BatchLine(TwoWayCliText::BookSide(relA, nameA, sepA, batch.VirtualA),
                       TwoWayCliText::BookSide(relB, nameB, sepB, batch.VirtualB)),
             false, key);
    // The combined size of both files drives two things: the pair's share of the progress and the
    // number of threads it may use.
    const double bytes = FolderComparisonRunner::FileBytes(pathA) + FolderComparisonRunner::FileBytes(pathB);
    const auto slice = env.Cursor.Take(bytes);
    // Null when there is no lookup or the lookup yields no edit; CompareMatched receives it either
    // way.
    FileSheetEdit* edit = batch.TryGetFileEdit ? batch.TryGetFileEdit(c.A, c.B) : nullptr;
    // A small pair gets as many threads as its size can use: waking all of
    // them for each of its steps would cost more than the pair itself.
    MatchedBook book = Core::Common::SizedParallelism::Run(
        Core::Common::SizedParallelism::ThreadsFor(static_cast<std::uint64_t>(bytes)), [&] {
          // The progress pointer is only lent: slice owns it and lives until the end of this loop
          // pass, so it must not be kept longer.
          return env.CompareMatched({.PathA = pathA,
                                     .PathB = pathB,
                                     .NameA = nameA,
                                     .NameB = nameB,
                                     .Edit = edit,
                                     .Spec = spec,
                                     .Progress = slice.get(),
                                     .Env = env});
        });
    // Thousands of pairs may pass: keep no cell data of any of them, and
    // only what is read once the run ends.
    // A streamed pair is gone once handed on: sharing its parts with later
    // pairs would only keep them alive.
    if (book.BookPair.Comparison)
      book.BookPair.Comparison = env.Stream ? PairComparisonKeeper().Keep(*book.BookPair.Comparison)
                                            : env.Keeper.Keep(*book.BookPair.Comparison);
    // Stays unset when both files are real. A mirrored folder has no files on disk, so the pair
    // records which side merely stands in.
    if (batch.VirtualA || batch.VirtualB) {
      std::vector<char> sides;
      if (batch.VirtualA) sides.push_back('A');
      if (batch.VirtualB) sides.push_back('B');
      book.BookPair.VirtualSides = Core::Comparison::VirtualSideLetters(std::move(sides));
    }
    // Copied and not moved, because the index entry below still reads book.OutputPaths.
    env.Outputs.insert(env.Outputs.end(), book.OutputPaths.begin(), book.OutputPaths.end());
    if (book.RejectedPasswords)
      env.RejectedPasswords.insert(env.RejectedPasswords.end(), book.RejectedPasswords->begin(),
                                   book.RejectedPasswords->end());
    // Below the top folder the label includes the relative folder, so that books of the same name
    // in different folders can be told apart in the notices. At the top, or without a relative
    // path, the bare name is enough.
    const std::string labelA =
        batch.RelA && !batch.RelA->empty() ? TreeComparisonRunner::ChildLabel(*batch.RelA, nameA) : nameA;
    const std::string labelB =
        batch.RelB && !batch.RelB->empty() ? TreeComparisonRunner::ChildLabel(*batch.RelB, nameB) : nameB;
    // Most pairs have nothing to tell; merging their empty notices adds nothing.
    if (!book.Diagnostics.IsEmpty())
      env.Diagnostics.push_back(book.Diagnostics.WithFuzzyFallbackBooksLabeled(
          "A:" + DiffTextRenderer::Name(labelA) + " vs B:" + DiffTextRenderer::Name(labelB)));
    // Reports the position after this pair from the cursor itself, whatever the comparison last
    // reported through its slice.
    if (env.Cursor.Progress()) env.Cursor.Progress()->Report(env.Cursor.Map(env.Cursor.Consumed()));
    // Append with the same key completes the line begun before the comparison, so sinks that track
    // keys can find it even if other lines came between.
    BatchLog(env, "  " + TwoWayCliText::BookResult(book.BookPair, TwoWayMarks::Of(book.BookPair)), true, key);
    auto entry = FolderIndexEntries::FileEntry({.Depth = batch.Depth,
                                                .DirId = batch.DirId,
                                                .FileNo = n,
                                                .Pair = book.BookPair,
                                                .Outputs = book.OutputPaths,
                                                .SrcA = pathA,
                                                .SrcB = pathB,
                                                .CopyA = book.CopyA,
                                                .CopyB = book.CopyB});
    // Set after FileEntry has built the entry and before the report receives it. The list is empty
    // for a pair with two real files.
    entry.VirtualSides.assign(book.BookPair.VirtualSides.begin(), book.BookPair.VirtualSides.end());
    if (env.Report) env.Report->Add(entry);
    // Stands after the log and the report entry, which both read the pair; once it is handed on or
    // moved into results it must not be used again.
    if (env.HandOnPair(book.BookPair)) continue;
    results.push_back(std::move(book.BookPair));
  }
  return results;
}

}  // namespace Ruvex::UseCase
