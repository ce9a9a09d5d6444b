/*
 * Collects pieces of a session record as JSON text in spool files and later replays them into the
 * record's writer. A list section holds its elements joined by commas but without brackets, which
 * Copy adds at the end; in a tree run the container section instead holds one complete object. The
 * first file-system error is kept by Fail, after which the adding methods do nothing and the Write
 * methods rethrow it.
 */
#include "Ruvex.UseCase/Sessions/SessionEntrySpool.h"

#include <system_error>
#include <vector>

#include "Ruvex.UseCase/Results/DiffTextRenderer.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Sessions/RowJson.h"
#include "Ruvex.UseCase/Sessions/SnapshotBuilder.h"
#include "Ruvex.UseCase/Sessions/SnapshotJson.h"

namespace Ruvex::UseCase {

using Core::Common::Platform::SpoolFile;

SessionEntrySpool::SessionEntrySpool(std::string folder, bool container)
    : folder_(std::move(folder)), container_(container) {}

void SessionEntrySpool::Open() {
  // The three files are made together, so the first stands for all. If a later one cannot be made,
  // the caller's handler runs Fail, which drops the ones already there.
  if (files_.File) return;
  files_.File = std::make_unique<SpoolFile>(folder_, "cannot create the session record's spool");
  rows_.File = std::make_unique<SpoolFile>(folder_, "cannot create the session record's spool");
  outputs_.File = std::make_unique<SpoolFile>(folder_, "cannot create the session record's spool");
}

void SessionEntrySpool::Fail() {
  // Has to run inside a catch block; elsewhere there is no current exception and the failure would
  // go unrecorded.
  failure_ = std::current_exception();
  files_ = {};
  rows_ = {};
  outputs_ = {};
  levelFiles_ = {};
  levelRows_ = {};
  levels_.clear();
}

void SessionEntrySpool::AppendElement(Section& section, const std::string& json) {
  // The comma goes before each element but the first, so the text is a valid list body after any
  // number of elements.
  if (!section.Empty) section.File->Append(",");
  section.File->Append(json);
  section.Empty = false;
}

void SessionEntrySpool::AddFolderPair(const Core::Comparison::BookPairComparison& pair) {
  if (failure_) return;
  try {
    Open();
    AppendElement(files_, JsonText([&](JsonWriter& out) { SnapshotJson::Write(out, SnapshotBuilder::File(pair)); }));
    // The rows of one pair do not depend on its neighbours: a folder's rows are
    // its pairs' rows one after another.
    const std::vector<Core::Comparison::BookPairComparison> one{pair};
    for (const ComparisonRow& row :
         DiffTextRenderer::Rows(TwoWayCliText::BookPairNodes(one, true, true, "", "", false)))
      AppendElement(rows_, JsonText([&](JsonWriter& out) { RowJson::Write(out, row); }));
  } catch (const std::system_error&) {
    Fail();
  }
}

void SessionEntrySpool::AddOutputPath(const std::string& path) {
  if (failure_) return;
  try {
    Open();
    AppendElement(outputs_, JsonText([&](JsonWriter& out) { out.String(path); }));
  } catch (const std::system_error&) {
    Fail();
  }
}

void SessionEntrySpool::AddRows(const std::vector<ComparisonRow>& rows) {
  if (failure_) return;
  try {
    Open();
    for (const ComparisonRow& row : rows)
      AppendElement(rows_, JsonText([&](JsonWriter& out) { RowJson::Write(out, row); }));
  } catch (const std::system_error&) {
    Fail();
  }
}

void SessionEntrySpool::HoldRows(const std::vector<ComparisonRow>& rows) {
  if (failure_) return;
  try {
    // Opened only once, because OpenLevel on an existing file would discard the rows held by
    // earlier calls.
    if (!levelRows_.File) OpenLevel(levelRows_);
    for (const ComparisonRow& row : rows)
      AppendElement(levelRows_, JsonText([&](JsonWriter& out) { RowJson::Write(out, row); }));
  } catch (const std::system_error&) {
    Fail();
  }
}

void SessionEntrySpool::EndHeldRows(const ComparisonRow& head) {
  if (failure_) return;
  try {
    AddRows({head});
    // AddRows catches its own failure, so it has to be looked up here. With nothing ever held, the
    // head row alone is the folder's whole output.
    if (failure_ || !levelRows_.File) return;
    CopyInto(levelRows_, rows_);
    // Empties the held rows so that they are not repeated under the next folder.
    OpenLevel(levelRows_);
  } catch (const std::system_error&) {
    Fail();
  }
}

void SessionEntrySpool::ThrowIfFailed() const {
  if (failure_) std::rethrow_exception(failure_);
}

void SessionEntrySpool::Copy(Section& section, JsonWriter& out) {
  ThrowIfFailed();
  out.BeginArray();
  // A section that was never opened, as in a run without pairs, still gives a valid empty list.
  if (section.File) section.File->ForEachChunk([&](std::string_view chunk) { out.Raw(chunk); });
  out.EndArray();
}

void SessionEntrySpool::WriteContainer(JsonWriter& out) {
  if (!container_) {
    // Even a null container raises the kept failure first, so the record is not written as if the
    // spooling had worked.
    ThrowIfFailed();
    out.Null();
    return;
  }
  if (tree_) {
    ThrowIfFailed();
    // The tree methods wrote the braces and both lists themselves, so the text is complete once
    // the top level has ended.
    files_.File->ForEachChunk([&](std::string_view chunk) { out.Raw(chunk); });
    return;
  }
  // A folder run is flat: its pairs are the files, and the subfolder list is always empty.
  out.BeginObject();
  out.Key("files");
  Copy(files_, out);
  out.Key("subfolders");
  out.BeginArray();
  out.EndArray();
  out.EndObject();
}

void SessionEntrySpool::WriteRows(JsonWriter& out) { Copy(rows_, out); }

void SessionEntrySpool::WriteOutputPaths(JsonWriter& out) { Copy(outputs_, out); }

}  // namespace Ruvex::UseCase
