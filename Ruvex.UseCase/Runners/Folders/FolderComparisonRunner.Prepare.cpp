// Preparing a folder comparison and telling whether it still fits the disk.

#include <filesystem>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Matching/FileNameFuzzyMatcher.h"
#include "Ruvex.Core/Matching/NameEqualityMatcher.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/RunLog/FuzzyFallbacks.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderListing.h"
#include "Ruvex.UseCase/Runners/SelfComparison.h"

namespace Ruvex::UseCase {

void FolderComparisonRunner::RejectSameFolder(const std::string& folderA, const std::string& folderB) {
  SelfComparison::RejectFolder(folderA, folderB);
}

std::shared_ptr<FolderComparisonContext> FolderComparisonRunner::Prepare(
    const std::string& folderA, const std::string& folderB, const Core::Comparison::ComparisonOptions& options) {
  if (folderA.empty()) throw Core::Common::ArgumentNullException("folderA");
  if (folderB.empty()) throw Core::Common::ArgumentNullException("folderB");
  RejectSameFolder(folderA, folderB);
  auto filesA = FolderListing::ReadTopFolder(folderA, [&] { return FolderListing::ListExcelFiles(folderA); });
  auto filesB = FolderListing::ReadTopFolder(folderB, [&] { return FolderListing::ListExcelFiles(folderB); });
  const auto names = [](const std::vector<std::string>& files) {
    std::vector<std::string> out;
    out.reserve(files.size());
    for (const auto& f : files) out.push_back(std::filesystem::path(f).filename().string());
    return out;
  };
  const auto namesA = names(filesA);
  const auto namesB = names(filesB);
  Core::Matching::Pairing pairing;
  bool fellBack = false;
  if (options.EnableFuzzyNameMatching) {
    Core::Matching::FileNameFuzzyMatcher matcher;
    pairing = matcher.MakePairs(namesA, namesB);
    fellBack = ReportFuzzyFallbackOf(0, {&matcher});
  } else {
    Core::Matching::NameEqualityMatcher matcher;
    pairing = matcher.MakePairs(namesA, namesB);
  }
  return std::make_shared<FolderComparisonContext>(folderA, folderB, std::move(filesA), std::move(filesB), options,
                                                   std::move(pairing), fellBack);
}

bool FolderComparisonRunner::StructureUnchanged(const std::string& folderA, const std::string& folderB,
                                                const FolderComparisonContext* context) {
  if (folderA.empty()) throw Core::Common::ArgumentNullException("folderA");
  if (folderB.empty()) throw Core::Common::ArgumentNullException("folderB");
  if (!context) throw Core::Common::ArgumentNullException("ctx");
  if (FolderListing::ReadTopFolder(folderA, [&] { return FolderListing::ListExcelFiles(folderA); }) != context->FilesA)
    return false;
  return FolderListing::ReadTopFolder(folderB, [&] { return FolderListing::ListExcelFiles(folderB); }) ==
         context->FilesB;
}

}  // namespace Ruvex::UseCase
