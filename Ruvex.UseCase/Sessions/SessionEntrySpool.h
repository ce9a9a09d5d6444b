#pragma once
// The per-pair parts of a folder or tree run's session record, the file snapshots of
// its container, its result rows and its output paths, written to unnamed
// files in the result folder as the pairs finish, so that the record needs
// nothing of a pair once it is done. Saving the record copies them in, and gives the same bytes as a
// record built from the whole comparison at the end.
//
// A failure to spool does not stop the run: it is kept, and saving the record
// raises it before anything is written, as any failure to save would.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/Platform/SpoolFile.h"
#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"
#include "Ruvex.UseCase/Json/JsonWriter.h"
#include "Ruvex.UseCase/Results/ComparisonRow.h"

namespace Ruvex::UseCase {

class SessionEntrySpool {
 public:
  // Nothing is made in `folder` before the first pair comes. Without
  // `container` the record holds rows and output paths only (a three-way
  // folder or tree run) and its container is null.
  explicit SessionEntrySpool(std::string folder, bool container = true);

  // One finished pair of a folder run, in the order the run handles them.
  void AddFolderPair(const Core::Comparison::BookPairComparison& pair);
  // One copy the run wrote, in the order written.
  void AddOutputPath(const std::string& path);

  // A tree run, a folder level at a time, depth first: a level begins (null
  // `dir` for the top), its own pairs come with their rows, its own pairs end
  // with its folder's row and mark, its subfolders' levels come, and it ends.
  // A level's row and subfolder entry come before its pairs in the record but
  // are known only after them, so the pairs wait in spool files until then.
  // Below a one-sided folder nothing goes into the container.
  void BeginTreeLevel(const Core::Comparison::DirPairComparison* dir);
  void AddTreePair(const Core::Comparison::BookPairComparison& pair, const std::vector<ComparisonRow>& rows);
  void EndTreeLevelPairs(const ComparisonRow& folderRow, const Core::Comparison::TwoWayMark& levelMark);
  void EndTreeLevel();

  // Rows as they come. A folder's row shows before its files' rows but is
  // known only after them: those wait with HoldRows until EndHeldRows gives
  // the folder's row.
  void AddRows(const std::vector<ComparisonRow>& rows);
  void HoldRows(const std::vector<ComparisonRow>& rows);
  void EndHeldRows(const ComparisonRow& head);

  bool Failed() const noexcept { return failure_ != nullptr; }
  // The kept failure, when there is one.
  void ThrowIfFailed() const;

  // The record's "Container", "Rows" and "OutputPaths" values, from what was
  // spooled. Throw the kept failure, or std::system_error when the spool
  // cannot be read.
  void WriteContainer(JsonWriter& out);
  void WriteRows(JsonWriter& out);
  void WriteOutputPaths(JsonWriter& out);

 private:
  struct Section {
    std::unique_ptr<Core::Common::Platform::SpoolFile> File;
    bool Empty = true;
  };

  struct TreeLevel {
    std::optional<std::string> NameA, NameB;
    bool Top = false;
    bool Captured = false;      // its contents go into the container
    bool AnySubfolder = false;  // an entry is in its subfolder list
  };

  void Open();
  void OpenLevel(Section& section);
  // The opening of a subfolder entry in the parent level's list.
  void AppendSubfolderHead(const TreeLevel& level, const char* state);
  static void CopyInto(Section& from, Section& to);
  void Fail();
  void AppendElement(Section& section, const std::string& json);
  void Copy(Section& section, JsonWriter& out);

  std::string folder_;
  bool container_ = true;
  Section files_;
  Section rows_;
  Section outputs_;
  // A tree run's container is written whole into `files_`; a level's own
  // pairs wait in the level sections.
  bool tree_ = false;
  std::vector<TreeLevel> levels_;
  Section levelFiles_;
  Section levelRows_;
  std::exception_ptr failure_;
};

}  // namespace Ruvex::UseCase
