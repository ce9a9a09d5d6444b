// The session record's parts of a tree run, a folder level at a time.

#include <system_error>

#include "Ruvex.UseCase/Sessions/RowJson.h"
#include "Ruvex.UseCase/Sessions/SessionEntrySpool.h"
#include "Ruvex.UseCase/Sessions/SnapshotBuilder.h"
#include "Ruvex.UseCase/Sessions/SnapshotJson.h"

namespace Ruvex::UseCase {

using Core::Common::Platform::SpoolFile;

namespace {

// Goes through the JSON writer because folder names may hold quotes or backslashes, which the
// hand-written text around them would not escape. A missing name comes out as null.
std::string TreeEntryName(const std::optional<std::string>& name) {
  return JsonText([&](JsonWriter& out) { out.String(name); });
}

}  // namespace

// Creates the section's file on first use and afterwards empties and reuses it, so one file serves
// level after level.
void SessionEntrySpool::OpenLevel(Section& section) {
  if (!section.File) {
    section.File = std::make_unique<SpoolFile>(folder_, "cannot create the session record's spool");
    return;
  }
  section.File->Clear();
  section.Empty = true;
}

// Joins two comma-separated lists: "r1" in the target and "r2,r3" in the source give "r1,r2,r3".
// The source is left as it was, so callers empty it themselves. The target's file must already be
// open.
void SessionEntrySpool::CopyInto(Section& from, Section& to) {
  if (from.Empty) return;
  if (!to.Empty) to.File->Append(",");
  from.File->ForEachChunk([&](std::string_view chunk) { to.File->Append(chunk); });
  to.Empty = false;
}

void SessionEntrySpool::AppendSubfolderHead(const TreeLevel& level, const char* state) {
  // The top of the stack is taken as the parent, so the level being described must not be on the
  // stack at this point.
  TreeLevel& parent = levels_.back();
  files_.File->Append(parent.AnySubfolder ? ",{\"nameA\":" : "{\"nameA\":");
  parent.AnySubfolder = true;
  files_.File->Append(TreeEntryName(level.NameA));
  files_.File->Append(",\"nameB\":");
  files_.File->Append(TreeEntryName(level.NameB));
  files_.File->Append(",\"state\":\"");
  files_.File->Append(state);
  // Leaves the entry, its node and the node's file list open; the caller writes the rest.
  files_.File->Append("\",\"node\":{\"files\":[");
}

void SessionEntrySpool::BeginTreeLevel(const Core::Comparison::DirPairComparison* dir) {
  if (failure_) return;
  try {
    Open();
    tree_ = true;
    TreeLevel level;
    level.Top = dir == nullptr;
    const bool oneSided = dir && (dir->IsOnlyA() || dir->IsOnlyB());
    if (dir) {
      level.NameA = dir->NameA;
      level.NameB = dir->NameB;
    }
    const bool parentCaptured = levels_.empty() || levels_.back().Captured;
    // Capture is inherited: below a one-sided folder every level finds its parent uncaptured and
    // writes no entry, while the one-sided folder itself still gets one in its captured parent.
    level.Captured = parentCaptured && !oneSided;
    // A one-sided folder's entry keeps an empty container: it is whole at once.
    if (parentCaptured && oneSided) {
      AppendSubfolderHead(level, dir->IsOnlyA() ? "onlyA" : "onlyB");
      files_.File->Append("],\"subfolders\":[]}}");
    }
    // There is one pair of level sections for all depths. That works because a level's pairs are
    // moved out by EndTreeLevelPairs before its first subfolder begins.
    OpenLevel(levelFiles_);
    OpenLevel(levelRows_);
    levels_.push_back(std::move(level));
  } catch (const std::system_error&) {
    Fail();
  }
}

void SessionEntrySpool::AddTreePair(const Core::Comparison::BookPairComparison& pair,
                                    const std::vector<ComparisonRow>& rows) {
  if (failure_) return;
  try {
    // The snapshot is skipped in an uncaptured level, but the rows below are kept in either case.
    // A level must have been begun, or the stack is empty here.
    if (levels_.back().Captured)
      AppendElement(levelFiles_,
                    JsonText([&](JsonWriter& out) { SnapshotJson::Write(out, SnapshotBuilder::File(pair)); }));
    for (const ComparisonRow& row : rows)
      AppendElement(levelRows_, JsonText([&](JsonWriter& out) { RowJson::Write(out, row); }));
  } catch (const std::system_error&) {
    Fail();
  }
}

void SessionEntrySpool::EndTreeLevelPairs(const ComparisonRow& folderRow,
                                          const Core::Comparison::TwoWayMark& levelMark) {
  if (failure_) return;
  try {
    // The folder's row goes first, then the rows that waited for it.
    AppendElement(rows_, JsonText([&](JsonWriter& out) { RowJson::Write(out, folderRow); }));
    CopyInto(levelRows_, rows_);
    // Taken off the stack so that AppendSubfolderHead finds the parent on top, and pushed back
    // below for the subfolders still to come.
    TreeLevel level = std::move(levels_.back());
    levels_.pop_back();
    if (level.Captured) {
      if (level.Top)
        files_.File->Append("{\"files\":[");
      else
        AppendSubfolderHead(level, levelMark.Any() ? "changed" : "same");
      // The waiting snapshots already carry their commas and land in a list just opened, so they
      // are copied without a separator.
      if (!levelFiles_.Empty)
        levelFiles_.File->ForEachChunk([&](std::string_view chunk) { files_.File->Append(chunk); });
      files_.File->Append("],\"subfolders\":[");
    }
    levels_.push_back(std::move(level));
    levelFiles_.File->Clear();
    levelFiles_.Empty = true;
    levelRows_.File->Clear();
    levelRows_.Empty = true;
  } catch (const std::system_error&) {
    Fail();
  }
}

void SessionEntrySpool::EndTreeLevel() {
  if (failure_) return;
  try {
    // Closes what EndTreeLevelPairs left open: the subfolder list and the node, plus the
    // surrounding entry below the top. An empty subfolder thus ends as
    // "files":[],"subfolders":[]}}. An uncaptured level opened nothing.
    if (levels_.back().Captured) files_.File->Append(levels_.back().Top ? "]}" : "]}}");
    levels_.pop_back();
  } catch (const std::system_error&) {
    Fail();
  }
}

}  // namespace Ruvex::UseCase
