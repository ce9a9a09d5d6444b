#include "Ruvex.UseCase/Runners/Folders/FolderIndexEntries.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Runners/Folders/FolderPairReader.h"
#include "Ruvex.UseCase/Runners/Folders/VirtualPaths.h"

namespace Ruvex::UseCase {

using Core::Comparison::BookPairComparison;
using Core::Comparison::TwoWayMarks;
using Excel::Report::TreeReportDiff;
using Excel::Report::TreeReportEntry;
using Excel::Report::TreeReportEntryKind;

TreeReportEntry FolderIndexEntries::FileEntry(const PairedFile& file) {
  const auto& [depth, dirId, fileNo, pair, outputs, srcA, srcB, copyA, copyB] = file;
  if (pair.Error)
    return {.Depth = depth,
            .Kind = TreeReportEntryKind::File,
            .NameA = pair.NameA,
            .NameB = pair.NameB,
            .Diff = TreeReportDiff::Failed,
            .DirId = dirId,
            .FileNo = fileNo,
            .OutputA = copyA,
            .OutputB = copyB,
            .Error = pair.Error};
  OptText outA = outputs.size() > 0 ? OptText(outputs[0]) : std::nullopt;
  OptText outB = outputs.size() > 1 ? OptText(outputs[1]) : std::nullopt;
  const bool same = pair.Comparison && TwoWayMarks::Of(*pair.Comparison) == Core::Comparison::TwoWayMark{};
  if (same || !pair.Comparison)
    return {.Depth = depth,
            .Kind = TreeReportEntryKind::File,
            .NameA = pair.NameA,
            .NameB = pair.NameB,
            .Diff = TreeReportDiff::Same,
            .DirId = dirId,
            .FileNo = fileNo,
            .OutputA = outA,
            .OutputB = outB};
  return {.Depth = depth,
          .Kind = TreeReportEntryKind::File,
          .NameA = pair.NameA,
          .NameB = pair.NameB,
          .Diff = TreeReportDiff::Different,
          .DirId = dirId,
          .FileNo = fileNo,
          .OutputA = outA,
          .OutputB = outB,
          .PairComparison = pair.Comparison,
          .SrcA = srcA,
          .SrcB = srcB};
}

TreeReportEntry FolderIndexEntries::OnlySideFileEntry(const OnlySideFile& file) {
  const auto& [depth, dirId, fileNo, side, source, name, outputFolder, comparisonId, outputs, copy] = file;
  OptText written;
  OptText error;
  if (copy) {
    const std::string prefix = "【" + std::string(1, side) + dirId + "-" + std::to_string(fileNo) + "】";
    const std::string target =
        (std::filesystem::path(outputFolder) / Excel::OutputNaming::WithId(prefix + name, comparisonId)).string();
    std::error_code code;
    if (!Platform::CreateFolders(outputFolder, 0700)) {
      code = std::error_code(errno ? errno : EIO, std::generic_category());
    } else if (VirtualPaths::Contains(source)) {
      code = std::make_error_code(std::errc::no_such_file_or_directory);
    } else if (std::filesystem::exists(std::filesystem::symlink_status(target))) {
      code = std::make_error_code(std::errc::file_exists);
    } else if (auto copied = FolderPairReader::CopyAsIs(source, target)) {
      written = copied;
    } else {
      code = std::make_error_code(std::errc::io_error);
      if (std::filesystem::exists(std::filesystem::symlink_status(target)))
        code = std::make_error_code(std::errc::file_exists);
      else if (::access(source.c_str(), R_OK) != 0)
        code = std::error_code(errno, std::generic_category());
    }
    if (written)
      outputs.push_back(*written);
    else
      error = FolderPairReader::WithoutPaths(source + ": " + code.message(), {source});
  }
  const bool onA = side == 'A';
  return {.Depth = depth,
          .Kind = TreeReportEntryKind::File,
          .NameA = onA ? OptText(name) : std::nullopt,
          .NameB = onA ? std::nullopt : OptText(name),
          .Diff = onA ? TreeReportDiff::OnlyA : TreeReportDiff::OnlyB,
          .DirId = dirId,
          .FileNo = fileNo,
          .OutputA = onA ? written : std::nullopt,
          .OutputB = onA ? std::nullopt : written,
          .Error = error};
}

}  // namespace Ruvex::UseCase
