/*
 * Takes the pairs of a folder run one at a time through the callbacks made by Stream, adds each
 * pair's mark to a tally and passes the pair on to the session record and the text report. The
 * report's text waits in a spool file, because the full form opens with a heading that needs the
 * mark of the whole run. WriteText therefore belongs after the run has ended. The callbacks hold a
 * pointer to this object, so it must stay at its address until the run is done with them.
 */
#include "Ruvex.UseCase/Runners/Folders/FolderRunSpool.h"

#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"

namespace Ruvex::UseCase {

FolderRunSpool::FolderRunSpool(std::string folder, bool record, TextForm text)
    : folder_(std::move(folder)), text_(std::move(text)) {
  if (record) record_.emplace(folder_);
}

RunStream FolderRunSpool::Stream() {
  RunStream stream;
  stream.PairDone = [this](const Core::Comparison::BookPairComparison& pair) { Add(pair); };
  // Stays unset without a record, which RunnerEnv::HandOnPair allows for by testing the hook
  // before it calls it.
  if (record_) stream.OutputWritten = [this](const std::string& path) { record_->AddOutputPath(path); };
  return stream;
}

void FolderRunSpool::AddText(const std::string& text) {
  if (text.empty()) return;
  if (!textSpool_)
    textSpool_ = std::make_unique<Core::Common::Platform::SpoolFile>(folder_, "cannot create the text report's spool");
  textSpool_->Append(text);
}

void FolderRunSpool::Add(const Core::Comparison::BookPairComparison& pair) {
  tally_.Add(Core::Comparison::TwoWayMarks::Of(pair));
  if (record_) record_->AddFolderPair(pair);
  switch (text_.Form) {
    case TextForm::Kind::None:
      break;
    case TextForm::Kind::Full:
      // A block may be empty, and testing it before the line break is put in front keeps stray
      // blank lines out of the report.
      if (auto block = TwoWayCliText::FolderPairBlock(pair, text_.ShowAll); !block.empty()) AddText("\n" + block);
      break;
    case TextForm::Kind::NameStatus:
      AddText(TwoWayCliText::FolderNameStatusLine(pair, text_.RootA, text_.RootB, text_.ShowAll));
      break;
  }
}

Core::Comparison::TwoWayMark FolderRunSpool::Mark() const noexcept {
  return {tally_.Content(), Core::Comparison::TwoWayNaming::Same};
}

void FolderRunSpool::WriteText(std::ostream& out) {
  if (text_.Form == TextForm::Kind::None) return;
  if (text_.Form == TextForm::Kind::Full) out << TwoWayCliText::FolderHeader(Mark()) << '\n';
  if (textSpool_) textSpool_->ForEachChunk([&](std::string_view chunk) { out << chunk; });
}

}  // namespace Ruvex::UseCase
