/*
 * Turns the events of a streamed tree run into a report text and, when asked, a record, keeping
 * the text in spool files. Begin pushes a level, Add takes its pairs, EndPairs closes them and
 * LevelDone pops the level. The header needs the mark of the whole tree, so WriteText belongs
 * after the last level. The two block buffers are shared by all levels, so EndPairs must run for a
 * level before a subfolder begins, or its blocks would be lost.
 */
#include "Ruvex.UseCase/Runners/Folders/TreeRunSpool.h"

#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"

namespace Ruvex::UseCase {

using Core::Common::Platform::SpoolFile;
using Core::Comparison::TwoWayContent;
using Core::Comparison::TwoWayMark;
using Core::Comparison::TwoWayMarks;
using Core::Comparison::TwoWayNaming;

namespace {

constexpr const char* kTreeTextSpoolError = "cannot create the text report's spool";

// Once a side has no folder, its path stays empty for every level below, because the missing
// parent is passed on.
std::optional<std::string> TreeChildPath(const std::optional<std::string>& parent,
                                         const std::optional<std::string>& name, const std::string& separator) {
  if (!parent || !name) return std::nullopt;
  return TwoWayCliText::Join(*parent, *name, separator);
}

}  // namespace

TreeRunSpool::TreeRunSpool(std::string folder, bool record, TextForm text)
    : folder_(std::move(folder)),
      text_(std::move(text)),
      sepA_(TreeComparisonRunner::Separator(text_.RootA)),
      sepB_(TreeComparisonRunner::Separator(text_.RootB)) {
  // The parameter has been moved from by now, hence the member.
  if (record) record_.emplace(folder_);
}

void TreeRunSpool::TextBuffer::Reset(const std::string& folder) {
  if (!File)
    File = std::make_unique<SpoolFile>(folder, kTreeTextSpoolError);
  else
    File->Clear();
}

// The callbacks hold this object's address, so it must stay alive and in place while the stream is
// in use.
RunStream TreeRunSpool::Stream() {
  RunStream stream;
  stream.PairDone = [this](const Core::Comparison::BookPairComparison& pair) { Add(pair); };
  if (record_) stream.OutputWritten = [this](const std::string& path) { record_->AddOutputPath(path); };
  stream.LevelBegun = [this](const Core::Comparison::DirPairComparison* dir) { Begin(dir); };
  stream.LevelPairsDone = [this] { EndPairs(); };
  stream.LevelDone = [this] {
    if (record_) record_->EndTreeLevel();
    levels_.pop_back();
  };
  return stream;
}

// The spool is made on the first non-empty text; a run that yields none creates no spool, which
// WriteText allows for.
void TreeRunSpool::AppendText(std::string_view text) {
  if (text.empty()) return;
  if (!textSpool_) textSpool_ = std::make_unique<SpoolFile>(folder_, kTreeTextSpoolError);
  textSpool_->Append(text);
}

void TreeRunSpool::Begin(const Core::Comparison::DirPairComparison* dir) {
  Level level;
  if (!dir) {
    level.RelA = "." + sepA_;
    level.RelB = "." + sepB_;
    level.DisplayA = text_.RelativeRoots ? "." + sepA_ : text_.RootA;
    level.DisplayB = text_.RelativeRoots ? "." + sepB_ : text_.RootB;
  } else {
    // This reference points into levels_, so the new level is pushed only after its last use.
    const Level& parent = levels_.back();
    level.Dir = *dir;
    level.RelA = TreeChildPath(parent.RelA, dir->NameA, sepA_);
    level.RelB = TreeChildPath(parent.RelB, dir->NameB, sepB_);
    level.DisplayA = TreeChildPath(parent.DisplayA, dir->NameA, sepA_);
    level.DisplayB = TreeChildPath(parent.DisplayB, dir->NameB, sepB_);
    // What the folder pair adds to the tree's mark besides its contents.
    if (dir->Error) tree_.Add({TwoWayContent::MaybeDiffers, TwoWayNaming::Same});
    // Only the folder's own entry is counted here. Its pairs reach the tally through Add, so
    // EndPairs adds nothing to it.
    tree_.Add(TwoWayMarks::OfEntry(*dir));
  }
  if (record_) record_->BeginTreeLevel(dir);
  if (text_.Form == TextForm::Kind::Full) {
    apart_.Reset(folder_);
    compact_.Reset(folder_);
  }
  levels_.push_back(std::move(level));
}

void TreeRunSpool::Add(const Core::Comparison::BookPairComparison& pair) {
  Level& level = levels_.back();
  const TwoWayMark mark = TwoWayMarks::Of(pair);
  tree_.Add(mark);
  level.Files.Add(mark);
  level.AnyPair = true;
  const Core::Comparison::DirPairComparison* dir = level.Dir ? &*level.Dir : nullptr;
  if (record_) {
    // The pair's rows under its folder's row, which is left out: it comes with the level's mark.
    std::vector<DiffTextRenderer::TextNode> nodes;
    // The level's mark is not known until EndPairs; an empty one will do, since this row is erased
    // below.
    nodes.emplace_back(TwoWayCliText::FolderLine(dir, level.RelA, level.RelB, TwoWayMark{}), false);
    nodes.front().Children = TwoWayCliText::TreePairNodes(pair, level.RelA, level.RelB, true, false);
    auto rows = DiffTextRenderer::Rows(nodes);
    rows.erase(rows.begin());
    record_->AddTreePair(pair, rows);
  }
  switch (text_.Form) {
    case TextForm::Kind::None:
      break;
    case TextForm::Kind::Full: {
      const auto nodes = TwoWayCliText::TreePairNodes(pair, level.RelA, level.RelB, text_.ShowAll, text_.ListEveryBook);
      if (nodes.empty()) break;
      std::string block;
      DiffTextRenderer::Write(block, nodes, 1);
      // One pair with child lines sets the whole level apart by blank lines. With 0, 2 and 0
      // children, compact_ stops after the first block while apart_ gets all three, and EndPairs
      // takes apart_. If no pair has children, compact_ is complete and is used.
      level.Apart = level.Apart || !nodes.front().Children.empty();
      if (apart_.File->Size() != 0) apart_.File->Append("\n");
      apart_.File->Append(block);
      if (!level.Apart) compact_.File->Append(block);
      break;
    }
    // These lines need no folder line above them, so they go straight to the report's spool
    // without waiting for the level's mark.
    case TextForm::Kind::NameStatus:
      if (text_.ShowAll || mark.Any())
        AppendText(TwoWayCliText::BookPairLine(pair, mark, level.DisplayA, level.DisplayB, sepA_, sepB_).Text + "\n");
      break;
  }
}

void TreeRunSpool::EndPairs() {
  Level& level = levels_.back();
  const Core::Comparison::DirPairComparison* dir = level.Dir ? &*level.Dir : nullptr;
  // The top level has no folder row of its own, so its mark carries only the content of its files.
  const TwoWayMark mark =
      dir ? TwoWayMarks::OfRow(*dir, level.Files.Content()) : TwoWayMark{level.Files.Content(), TwoWayNaming::Same};
  const auto line = TwoWayCliText::FolderLine(dir, level.RelA, level.RelB, mark);
  if (record_) {
    const std::vector<DiffTextRenderer::TextNode> nodes{DiffTextRenderer::TextNode(line, false)};
    record_->EndTreeLevelPairs(DiffTextRenderer::Rows(nodes).front(), mark);
  }
  if (text_.Form != TextForm::Kind::Full ||
      !TwoWayCliText::TreeLevelShown(mark, level.AnyPair, dir, text_.ShowAll, text_.ListEveryBook))
    return;
  // The blank line goes before each shown level but the first; levels left out leave no gap.
  if (anyLevelShown_) AppendText("\n");
  anyLevelShown_ = true;
  AppendText(line.Text + "\n");
  (level.Apart ? apart_ : compact_).File->ForEachChunk([&](std::string_view chunk) { AppendText(chunk); });
}

TwoWayMark TreeRunSpool::Mark() const noexcept { return {tree_.Content(), TwoWayNaming::Same}; }

void TreeRunSpool::WriteText(std::ostream& out) {
  if (text_.Form == TextForm::Kind::None) return;
  if (text_.Form == TextForm::Kind::Full) {
    out << TwoWayCliText::TreeHeader(Mark(), text_.Note) << '\n';
    // Parts the header from the first level, and is left out when no level was shown.
    if (anyLevelShown_) out << '\n';
  }
  if (textSpool_) textSpool_->ForEachChunk([&](std::string_view chunk) { out << chunk; });
}

}  // namespace Ruvex::UseCase
