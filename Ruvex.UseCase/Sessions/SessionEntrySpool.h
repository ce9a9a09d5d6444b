#pragma once
// The per-pair parts of a folder run's session record, the file snapshots of
// its container, its result rows and its output paths, written to unnamed
// files in the result folder as the pairs finish, so that the record needs
// nothing of a pair once it is done. Saving the record copies them in, and gives the same bytes as a
// record built from the whole comparison at the end.
//
// A failure to spool does not stop the run: it is kept, and saving the record
// raises it before anything is written, as any failure to save would.

#include <exception>
#include <memory>
#include <string>

#include "Ruvex.Core/Common/Platform/SpoolFile.h"
#include "Ruvex.Core/Comparison/FolderComparison.h"
#include "Ruvex.UseCase/JsonWriter.h"

namespace Ruvex::UseCase {

class SessionEntrySpool {
 public:
  // Nothing is made in `folder` before the first pair comes.
  explicit SessionEntrySpool(std::string folder);

  // One finished pair of a folder run, in the order the run handles them.
  void AddFolderPair(const Core::Comparison::BookPairComparison& pair);
  // One copy the run wrote, in the order written.
  void AddOutputPath(const std::string& path);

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

  void Open();
  void Fail();
  void AppendElement(Section& section, const std::string& json);
  void Copy(Section& section, JsonWriter& out);

  std::string folder_;
  Section files_;
  Section rows_;
  Section outputs_;
  std::exception_ptr failure_;
};

}  // namespace Ruvex::UseCase
