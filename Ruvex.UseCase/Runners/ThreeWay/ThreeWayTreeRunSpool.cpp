/*
 * Turns the run's callbacks into a text report and, if wanted, record rows, both kept in spool
 * files. A stack holds the open folder levels: Begin pushes one, Add handles its triples, EndFiles
 * writes its folder line, and the level is popped after its subfolders. In a tree's full text,
 * blocks wait in two layouts until EndFiles knows which one fits. WriteText belongs after the run,
 * since its heading needs the whole tree's mark.
 */
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayTreeRunSpool.h"

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"
#include "Ruvex.UseCase/Results/ThreeWayMarkText.h"

namespace Ruvex::UseCase {

using Core::Common::Platform::SpoolFile;
using Core::Comparison::ThreeWay::MarkRelation;
using Core::Comparison::ThreeWay::ThreeWayMark;
using Core::Comparison::ThreeWay::ThreeWayMarks;
using TextNode = DiffTextRenderer::TextNode;

namespace {

constexpr const char* kTextSpoolError = "cannot create the text report's spool";

}  // namespace

// The separators are built from the member text_, not the parameter, which has been moved from by
// then. This relies on text_ being declared before separators_.
ThreeWayTreeRunSpool::ThreeWayTreeRunSpool(std::string folder, bool record, TextForm text)
    : folder_(std::move(folder)),
      text_(std::move(text)),
      separators_(ThreeWayCliText::Separators(text_.RootO, text_.RootA, text_.RootB)) {
  if (record) record_.emplace(folder_, false);
}

// Creates the file on first use and empties it afterwards, so that one file serves level after
// level.
void ThreeWayTreeRunSpool::Reset(std::unique_ptr<SpoolFile>& file, const std::string& folder) {
  if (!file)
    file = std::make_unique<SpoolFile>(folder, kTextSpoolError);
  else
    file->Clear();
}

// The callbacks capture this object, so it must stay in place as long as the stream is used. Every
// LevelBegun needs its LevelDone, or later folders would take their paths from the wrong parent.
ThreeWayRunStream ThreeWayTreeRunSpool::Stream() {
  ThreeWayRunStream stream;
  stream.FileDone = [this](const File& file) { Add(file); };
  if (record_) stream.OutputWritten = [this](const std::string& path) { record_->AddOutputPath(path); };
  stream.LevelBegun = [this](const Dir* dir) { Begin(dir); };
  stream.LevelFilesDone = [this] { EndFiles(); };
  stream.LevelDone = [this] { levels_.pop_back(); };
  return stream;
}

void ThreeWayTreeRunSpool::AppendText(std::string_view text) {
  if (text.empty()) return;
  if (!textSpool_) textSpool_ = std::make_unique<SpoolFile>(folder_, kTextSpoolError);
  textSpool_->Append(text);
}

void ThreeWayTreeRunSpool::Begin(const Dir* dir) {
  Level level;
  if (!dir) {
    level.Rel = {"." + separators_.O, "." + separators_.A, "." + separators_.B};
    level.Display = {text_.RootO, text_.RootA, text_.RootB};
  } else {
    // The top level must have begun already. The reference is used only before the push below,
    // which may move the levels in memory.
    const Level& parent = levels_.back();
    level.Folder = *dir;
    level.Rel = ThreeWayCliText::Child(parent.Rel, *dir, separators_);
    level.Display = ThreeWayCliText::Child(parent.Display, *dir, separators_);
  }
  // Emptying the shared spools loses nothing of the parent, whose files were finished by EndFiles
  // before its first subfolder begins.
  if (text_.Tree && text_.Form == TextForm::Kind::Full) {
    Reset(apart_, folder_);
    Reset(compact_, folder_);
  }
  levels_.push_back(std::move(level));
}

void ThreeWayTreeRunSpool::Add(const File& file) {
  Level& level = levels_.back();
  const ThreeWayMark mark = ThreeWayMarks::Of(file);
  level.Files.Add(mark);
  const std::vector<File> one{file};
  const Dir* dir = level.Folder ? &*level.Folder : nullptr;
  // The record asks for all triples, whatever ShowAll says for the text. Flat rows go out at once,
  // while tree rows are held until EndFiles supplies the folder's row.
  if (record_) {
    if (!text_.Tree) {
      record_->AddRows(DiffTextRenderer::Rows(
          ThreeWayCliText::FileNodes(one, true, true, {std::string(), std::string(), std::string()})));
    } else {
      // The triple's rows under its folder's row, which is left out: it comes with the level's mark.
      std::vector<TextNode> nodes;
      nodes.emplace_back(ThreeWayCliText::FolderLine(dir, level.Rel, ThreeWayMark{}), false);
      nodes.front().Children = ThreeWayCliText::FileNodes(one, true, false, level.Rel);
      auto rows = DiffTextRenderer::Rows(nodes);
      rows.erase(rows.begin());
      record_->HoldRows(rows);
    }
  }
  switch (text_.Form) {
    case TextForm::Kind::None:
      break;
    case TextForm::Kind::Full: {
      const auto nodes = text_.Tree ? ThreeWayCliText::FileNodes(one, text_.ShowAll, false, level.Rel)
                                    : ThreeWayCliText::FileNodes(one, text_.ShowAll, true,
                                                                 {std::string(), std::string(), std::string()});
      // Leaving before any separator is written avoids a stray blank line for a triple that shows
      // nothing.
      if (nodes.empty()) break;
      std::string block;
      if (!text_.Tree) {
        // The flat folder's triples are always kept apart.
        DiffTextRenderer::Write(block, nodes, 0);
        if (anyShown_) AppendText("\n");
        anyShown_ = true;
        AppendText(block);
        break;
      }
      DiffTextRenderer::Write(block, nodes, 1);
      // Once set, this stays set for the level. If the second of three triples has lines below it,
      // compact_ stops after the first block while apart_ gets all three with blank lines between,
      // and EndFiles then reads apart_.
      level.Apart = level.Apart || !nodes.front().Children.empty();
      if (apart_->Size() != 0) apart_->Append("\n");
      apart_->Append(block);
      if (!level.Apart) compact_->Append(block);
      break;
    }
    case TextForm::Kind::NameStatus:
      if (text_.ShowAll || mark.Any())
        AppendText(ThreeWayCliText::FileLine(file, mark, level.Display, separators_).Text + "\n");
      break;
  }
}

void ThreeWayTreeRunSpool::EndFiles() {
  if (!text_.Tree) return;
  Level& level = levels_.back();
  const Dir* dir = level.Folder ? &*level.Folder : nullptr;
  // Only the level's own files count here, as its subfolders have not been walked yet.
  const ThreeWayMark mark =
      dir ? ThreeWayMarks::OfFolderRow(dir->NameO, dir->NameA, dir->NameB, level.Files.Marks(), true)
          : ThreeWayMark::Container(level.Files.Marks(), {}, {}, MarkRelation::None);
  const auto line = ThreeWayCliText::FolderLine(dir, level.Rel, mark);
  if (record_) {
    const std::vector<TextNode> nodes{TextNode(line, false)};
    record_->EndHeldRows(DiffTextRenderer::Rows(nodes).front());
  }
  // A folder without a mark is skipped unless everything is shown or it carries an error, which
  // must not go unseen.
  if (text_.Form != TextForm::Kind::Full || !(text_.ShowAll || mark.Any() || (dir && dir->Error))) return;
  if (anyShown_) AppendText("\n");
  anyShown_ = true;
  AppendText(line.Text + "\n");
  (level.Apart ? apart_ : compact_)->ForEachChunk([&](std::string_view chunk) { AppendText(chunk); });
}

void ThreeWayTreeRunSpool::WriteText(std::ostream& out, const ThreeWayMark& mark) {
  if (text_.Form == TextForm::Kind::None) return;
  if (text_.Form == TextForm::Kind::Full) {
    out << Localization::Loc::Get(text_.Tree ? "Line.TreeResult" : "Line.FolderResult") << ": "
        << ThreeWayMarkText::Format(mark) << '\n';
    // The blank line after the heading depends on a block having been shown, so an empty report
    // ends with the heading.
    if (anyShown_) out << '\n';
  }
  if (textSpool_) textSpool_->ForEachChunk([&](std::string_view chunk) { out << chunk; });
}

}  // namespace Ruvex::UseCase
