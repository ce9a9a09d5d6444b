/*
 * Writes the snapshot records as JSON through a streaming writer and rebuilds them from a parsed
 * JSON value. Both directions walk the same nesting: a container holds files and subfolders, a
 * file its sheets, a sheet two axes and two score lists, and a subfolder again a container, so
 * recursion goes as deep as the folders do. The key strings stand once in the writing half and
 * once in the reading half and must change together. The readers fill each record by position, so
 * their values must follow the order of the record's fields.
 */
#include "Ruvex.UseCase/Sessions/SnapshotJson.h"

#include "Ruvex.UseCase/Sessions/JsonFields.h"

namespace Ruvex::UseCase::SnapshotJson {

namespace {

namespace F = JsonFields;

void WriteTexts(JsonWriter& out, const std::vector<std::string>& texts) {
  out.BeginArray();
  for (const std::string& text : texts) out.String(text);
  out.EndArray();
}

// Lines are stored by their label text and the totals as integers; an axis with nothing moved or
// left over still gets its three arrays, each empty.
void WriteAxis(JsonWriter& out, const AxisAlignment& axis) {
  out.BeginObject();
  out.Key("countA");
  out.Integer(axis.countA);
  out.Key("countB");
  out.Integer(axis.countB);
  out.Key("matched");
  out.Integer(axis.matched);
  out.Key("movedAtoB");
  out.BeginArray();
  for (const MovePair& move : axis.movedAtoB) {
    out.BeginObject();
    out.Key("a");
    out.String(move.a);
    out.Key("b");
    out.String(move.b);
    out.EndObject();
  }
  out.EndArray();
  out.Key("surplusA");
  WriteTexts(out, axis.surplusA);
  out.Key("surplusB");
  WriteTexts(out, axis.surplusB);
  out.EndObject();
}

// The array order carries the ranking, worst match first as SnapshotBuilder delivers it. No rank
// is stored with an entry, so reordering here would lose it for good.
void WriteScores(JsonWriter& out, const std::vector<LineScoreView>& scores) {
  out.BeginArray();
  for (const LineScoreView& score : scores) {
    out.BeginObject();
    out.Key("a");
    out.String(score.a);
    out.Key("b");
    out.String(score.b);
    out.Key("agree");
    out.Integer(score.agree);
    out.Key("diff");
    out.Integer(score.diff);
    out.EndObject();
  }
  out.EndArray();
}

}  // namespace

void Write(JsonWriter& out, const FileSnapshot& file) {
  out.BeginObject();
  out.Key("nameA");
  out.String(file.nameA);
  out.Key("nameB");
  out.String(file.nameB);
  out.Key("state");
  out.String(file.state);
  out.Key("error");
  out.String(file.error);
  out.Key("sheets");
  out.BeginArray();
  // Resolves to the SheetSnapshot overload defined further down, which the header declares.
  for (const SheetSnapshot& sheet : file.sheets) Write(out, sheet);
  out.EndArray();
  out.EndObject();
}

namespace {

// Calls the container overload for `node`, which calls back here for each subfolder; the recursion
// ends at a container without subfolders. For x/y the entry of y sits in the `subfolders` of x's
// `node`.
void WriteFolder(JsonWriter& out, const FolderSnapshot& folder) {
  out.BeginObject();
  out.Key("nameA");
  out.String(folder.nameA);
  out.Key("nameB");
  out.String(folder.nameB);
  out.Key("state");
  out.String(folder.state);
  out.Key("node");
  Write(out, folder.node);
  out.EndObject();
}

// Each element of the list under `key` through `read`; absent or null gives an empty list.
template <class T, class Read>
std::vector<T> ReadList(const Json& object, std::string_view key, Read read) {
  std::vector<T> items;
  const Json* array = F::OptionalArray(object, key);
  if (!array) return items;
  items.reserve(array->size());
  for (const Json& element : *array) {
    // Checked before `read` sees the element, so the failure names the list's own key instead of
    // some key inside the element.
    if (!element.is_object()) F::Malformed(key, "a list of objects");
    items.push_back(read(element));
  }
  return items;
}

// The nested record under `key`, or its empty value when absent or null.
template <class T, class Read>
T ReadNested(const Json& object, std::string_view key, Read read) {
  const Json* nested = F::OptionalObject(object, key);
  return nested ? read(*nested) : T{};
}

MovePair ReadMove(const Json& o) { return {F::Text(o, "a"), F::Text(o, "b")}; }

LineScoreView ReadScore(const Json& o) {
  return {F::Text(o, "a"), F::Text(o, "b"), F::Integer<int>(o, "agree"), F::Integer<int>(o, "diff")};
}

// A braced list is evaluated left to right, so of several bad keys the first in field order is the
// one reported.
AxisAlignment ReadAxis(const Json& o) {
  return {F::Integer<int>(o, "countA"),  F::Integer<int>(o, "countB"),
          F::Integer<int>(o, "matched"), ReadList<MovePair>(o, "movedAtoB", ReadMove),
          F::TextList(o, "surplusA"),    F::TextList(o, "surplusB")};
}

// `state` is read as a required kind of text, while the names and the error go through the reader
// that allows none.
FileSnapshot ReadFile(const Json& o) {
  return {F::TextOrNone(o, "nameA"), F::TextOrNone(o, "nameB"), F::Text(o, "state"), F::TextOrNone(o, "error"),
          ReadList<SheetSnapshot>(o, "sheets", ReadSheet)};
}

FolderSnapshot ReadFolder(const Json& o) {
  return {F::TextOrNone(o, "nameA"), F::TextOrNone(o, "nameB"), F::Text(o, "state"),
          ReadNested<ContainerSnapshot>(o, "node", ReadContainer)};
}

}  // namespace

void Write(JsonWriter& out, const SheetSnapshot& sheet) {
  out.BeginObject();
  out.Key("nameA");
  out.String(sheet.nameA);
  out.Key("nameB");
  out.String(sheet.nameB);
  out.Key("state");
  out.String(sheet.state);
  // Stored as its own flag because readers cannot derive it from the names: a snapshot from
  // BuildSheet is not marked renamed even when they differ.
  out.Key("renamed");
  out.Bool(sheet.renamed);
  out.Key("rows");
  WriteAxis(out, sheet.rows);
  out.Key("columns");
  WriteAxis(out, sheet.columns);
  out.Key("rowScores");
  WriteScores(out, sheet.rowScores);
  out.Key("columnScores");
  WriteScores(out, sheet.columnScores);
  out.EndObject();
}

void Write(JsonWriter& out, const ContainerSnapshot& container) {
  out.BeginObject();
  out.Key("files");
  out.BeginArray();
  for (const FileSnapshot& file : container.files) Write(out, file);
  out.EndArray();
  out.Key("subfolders");
  out.BeginArray();
  for (const FolderSnapshot& folder : container.subfolders) WriteFolder(out, folder);
  out.EndArray();
  out.EndObject();
}

SheetSnapshot ReadSheet(const Json& o) {
  return {F::TextOrNone(o, "nameA"),
          F::TextOrNone(o, "nameB"),
          F::Text(o, "state"),
          F::Truth(o, "renamed"),
          ReadNested<AxisAlignment>(o, "rows", ReadAxis),
          ReadNested<AxisAlignment>(o, "columns", ReadAxis),
          ReadList<LineScoreView>(o, "rowScores", ReadScore),
          ReadList<LineScoreView>(o, "columnScores", ReadScore)};
}

// Recurses through ReadFolder for nested subfolders. An empty object gives a container with two
// empty lists, since an absent list reads as empty.
ContainerSnapshot ReadContainer(const Json& o) {
  return {ReadList<FileSnapshot>(o, "files", ReadFile), ReadList<FolderSnapshot>(o, "subfolders", ReadFolder)};
}

}  // namespace Ruvex::UseCase::SnapshotJson
