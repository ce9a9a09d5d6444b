/*
 * Converts one result row between its in-memory form and a JSON object. Write emits the row's keys
 * in a fixed order and hands the three sides to WriteSide and the mark to WriteMark; Read mirrors
 * it through ReadSide and ReadMark. The key names are the only link between the two directions, so
 * a key renamed or added in one must be changed in the other as well.
 */
#include "Ruvex.UseCase/Sessions/RowJson.h"

#include "Ruvex.UseCase/Sessions/JsonFields.h"

namespace Ruvex::UseCase::RowJson {

namespace {

namespace F = JsonFields;

// A missing side becomes a single null instead of an object full of nulls, so it stays distinct
// from a side that exists but has no texts. ReadSide turns that null back into an empty optional.
void WriteSide(JsonWriter& out, const std::optional<RowSide>& side) {
  if (!side) {
    out.Null();
    return;
  }
  out.BeginObject();
  out.Key("name");
  out.String(side->name);
  out.Key("at");
  out.String(side->at);
  out.Key("gap");
  out.String(side->gap);
  out.Key("value");
  out.String(side->value);
  out.Key("unknown");
  out.Bool(side->unknown);
  out.Key("absent");
  out.String(side->absent);
  out.Key("link");
  out.String(side->link);
  out.Key("hint");
  out.String(side->hint);
  out.Key("strike");
  out.String(side->strike);
  out.Key("type");
  out.String(side->type);
  out.Key("element");
  out.String(side->element);
  out.Key("refersTo");
  out.String(side->refersTo);
  out.Key("values");
  out.String(side->values);
  out.Key("categories");
  out.String(side->categories);
  out.EndObject();
}

// Follows the same scheme as WriteSide: null for no mark, otherwise an object with the flags as
// booleans and the rest as strings.
void WriteMark(JsonWriter& out, const std::optional<StoredMark>& mark) {
  if (!mark) {
    out.Null();
    return;
  }
  out.BeginObject();
  out.Key("content");
  out.String(mark->content);
  out.Key("naming");
  out.String(mark->naming);
  out.Key("a");
  out.String(mark->a);
  out.Key("aRenamed");
  out.Bool(mark->aRenamed);
  out.Key("b");
  out.String(mark->b);
  out.Key("bRenamed");
  out.Bool(mark->bRenamed);
  out.Key("relation");
  out.String(mark->relation);
  out.Key("renameRelation");
  out.String(mark->renameRelation);
  out.Key("aUncertain");
  out.Bool(mark->aUncertain);
  out.Key("bUncertain");
  out.Bool(mark->bUncertain);
  out.Key("relationUncertain");
  out.Bool(mark->relationUncertain);
  out.Key("container");
  out.Bool(mark->container);
  out.Key("hasConflicts");
  out.Bool(mark->hasConflicts);
  out.EndObject();
}

// The key picks the side ("o", "a" or "b"); the result is empty when the row has no object there.
std::optional<RowSide> ReadSide(const Json& row, std::string_view key) {
  const Json* o = F::OptionalObject(row, key);
  if (!o) return std::nullopt;
  // The values reach RowSide by position, not by key, so this order must follow the struct's.
  // Nearly all are texts, and two of them swapped would still compile and silently exchange their
  // contents.
  return RowSide{F::TextOrNone(*o, "name"),   F::TextOrNone(*o, "at"),         F::TextOrNone(*o, "gap"),
                 F::TextOrNone(*o, "value"),  F::OptionalTruth(*o, "unknown"), F::TextOrNone(*o, "absent"),
                 F::TextOrNone(*o, "link"),   F::TextOrNone(*o, "hint"),       F::TextOrNone(*o, "strike"),
                 F::TextOrNone(*o, "type"),   F::TextOrNone(*o, "element"),    F::TextOrNone(*o, "refersTo"),
                 F::TextOrNone(*o, "values"), F::TextOrNone(*o, "categories")};
}

std::optional<StoredMark> ReadMark(const Json& row) {
  const Json* o = F::OptionalObject(row, "mark");
  if (!o) return std::nullopt;
  // Positional as in ReadSide; texts and flags alternate irregularly here, so a new member needs
  // its reader at the matching place.
  return StoredMark{F::TextOrNone(*o, "content"),
                    F::TextOrNone(*o, "naming"),
                    F::TextOrNone(*o, "a"),
                    F::OptionalTruth(*o, "aRenamed"),
                    F::TextOrNone(*o, "b"),
                    F::OptionalTruth(*o, "bRenamed"),
                    F::TextOrNone(*o, "relation"),
                    F::TextOrNone(*o, "renameRelation"),
                    F::OptionalTruth(*o, "aUncertain"),
                    F::OptionalTruth(*o, "bUncertain"),
                    F::OptionalTruth(*o, "relationUncertain"),
                    F::OptionalTruth(*o, "container"),
                    F::OptionalTruth(*o, "hasConflicts")};
}

}  // namespace

void Write(JsonWriter& out, const ComparisonRow& row) {
  out.BeginObject();
  out.Key("kind");
  out.String(row.kind);
  out.Key("path");
  out.String(row.path);
  out.Key("o");
  WriteSide(out, row.o);
  out.Key("a");
  WriteSide(out, row.a);
  out.Key("b");
  WriteSide(out, row.b);
  out.Key("mark");
  WriteMark(out, row.mark);
  out.Key("unreadable");
  // An unset list is written as null and a set but empty one as [], which keeps the two apart in
  // the file.
  if (row.unreadable) {
    out.BeginArray();
    for (const std::string& side : *row.unreadable) out.String(side);
    out.EndArray();
  } else {
    out.Null();
  }
  out.Key("error");
  out.String(row.error);
  out.EndObject();
}

ComparisonRow Read(const Json& value) {
  // Checked first because the lookups below go by member name. The message speaks of "Rows" since
  // a row is an element of that list in a session file.
  if (!value.is_object()) F::Malformed("Rows", "a list of row objects");
  ComparisonRow row;
  row.kind = F::Text(value, "kind");
  row.path = F::Text(value, "path");
  row.o = ReadSide(value, "o");
  row.a = ReadSide(value, "a");
  row.b = ReadSide(value, "b");
  row.mark = ReadMark(value);
  row.unreadable = F::TextListOrNone(value, "unreadable");
  row.error = F::TextOrNone(value, "error");
  return row;
}

}  // namespace Ruvex::UseCase::RowJson
