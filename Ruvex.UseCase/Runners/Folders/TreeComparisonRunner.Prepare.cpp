// Preparing a tree comparison and telling whether it still fits the disk.

#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"

namespace Ruvex::UseCase {

// Builds the comparison context from two fresh walks, and later repeats those walks to tell
// whether the context still fits. Prepare refuses empty paths and a folder paired with itself
// before any walk begins. StructureUnchanged sets new listings against the context's DirA and
// DirB, while SumMatchedBytes goes down the context's pairings.
std::shared_ptr<TreeComparisonContext> TreeComparisonRunner::Prepare(
    const std::string& folderA, const std::string& folderB, const Core::Comparison::ComparisonOptions& options) {
  if (folderA.empty()) throw Core::Common::ArgumentNullException("folderA");
  if (folderB.empty()) throw Core::Common::ArgumentNullException("folderB");
  FolderComparisonRunner::RejectSameFolder(folderA, folderB);
  return std::make_shared<TreeComparisonContext>(Enumerate(folderA, 0), Enumerate(folderB, 0), options);
}

bool TreeComparisonRunner::StructureUnchanged(const std::string& folderA, const std::string& folderB,
                                              const TreeComparisonContext* context) {
  if (folderA.empty()) throw Core::Common::ArgumentNullException("folderA");
  if (folderB.empty()) throw Core::Common::ArgumentNullException("folderB");
  if (!context) throw Core::Common::ArgumentNullException("ctx");
  // Folder B is not walked once A's listing differs, so a changed A costs one walk instead of two.
  if (!TreeComparisonContext::DirEquals(*Enumerate(folderA, 0), *context->DirA)) return false;
  return TreeComparisonContext::DirEquals(*Enumerate(folderB, 0), *context->DirB);
}

// Files and subfolders without a partner add nothing. A matched pair of 300 and 200 bytes adds
// 500, and each matched subfolder pair adds its own sum through the recursion.
double TreeComparisonRunner::SumMatchedBytes(TreeComparisonContext& context) {
  double sum = 0;
  for (const auto& c : context.FilePairing)
    if (c.IsMatched())
      sum += FolderComparisonRunner::FileBytes(context.DirA->Files().at(c.A)) +
             FolderComparisonRunner::FileBytes(context.DirB->Files().at(c.B));
  for (const auto& c : context.SubdirPairing)
    if (c.IsMatched()) sum += SumMatchedBytes(context.SubdirChild(c.A, c.B));
  return sum;
}

std::optional<std::string> TreeComparisonRunner::UnreadFolderText(const std::vector<char>& sides) {
  if (sides.empty()) return std::nullopt;
  std::string text;
  for (char side : sides) {
    // Empty text marks the first side, so the blanks come between entries and never at the ends.
    if (!text.empty()) text += "  ";
    text += Localization::Loc::Format("Text.Unread", std::string(1, side),
                                      Localization::Loc::Get("Excel.FolderUnreadable"));
  }
  return text;
}

}  // namespace Ruvex::UseCase
