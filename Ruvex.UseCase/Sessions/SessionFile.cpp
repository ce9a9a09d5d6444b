/*
 * Writes a session record as one JSON object and reads it back. Write is WriteHead followed by
 * WriteTail on the same writer: the head opens the object and leaves it open, the tail closes it,
 * so a caller may do other work in between. Read lets the stream parser hand the elements of
 * "Rows" and "Sheets" to StreamedLists one by one, and ReadRecord then combines those lists with
 * the rest of the document. ToText and FromText wrap the same two paths for strings.
 */
#include "Ruvex.UseCase/Sessions/SessionFile.h"

#include <sstream>

#include "Ruvex.UseCase/Json/JsonStreamParser.h"
#include "Ruvex.UseCase/Sessions/JsonFields.h"
#include "Ruvex.UseCase/Sessions/OptionsJson.h"
#include "Ruvex.UseCase/Sessions/RowJson.h"
#include "Ruvex.UseCase/Sessions/SnapshotJson.h"

namespace Ruvex::UseCase {

namespace {

namespace F = JsonFields;

void WriteTime(JsonWriter& out, const std::optional<SessionRecord::UtcTime>& time) {
  time ? out.String(SessionFile::TimeText(*time)) : out.Null();
}

template <class T, class WriteItem>
void WriteList(JsonWriter& out, const SharedRecordList<T>& list, WriteItem writeItem) {
  // A null list and an empty one are different values: they are written as null and [], and
  // reading restores each as it was.
  if (!list) {
    out.Null();
    return;
  }
  out.BeginArray();
  for (const T& item : *list) writeItem(item);
  out.EndArray();
}

std::optional<SessionRecord::UtcTime> OptionalTime(const Json& object, std::string_view key) {
  const auto text = F::TextOrNone(object, key);
  if (!text) return std::nullopt;
  const auto time = SessionFile::ParseTime(*text);
  // Only an absent or null time counts as none. A text that does not parse is refused, so a
  // damaged time is not mistaken for a missing one.
  if (!time) F::Malformed(key, "an ISO 8601 date-time");
  return time;
}

// Asks only that the member is there; a null value passes and is left to the caller to judge.
// Malformed must not return, since the pointer is dereferenced right after it.
const Json& Required(const Json& object, std::string_view key) {
  const Json* value = F::Find(object, key);
  if (!value) F::Malformed(key, "present");
  return *value;
}

// Accepts the kind by name, the form WriteHead produces, or as an integer. An unknown name or
// number, and any other JSON type such as null or 1.5, leaves the optional empty and is refused.
ComparisonKind KindOf(const Json& value) {
  std::optional<ComparisonKind> kind;
  if (value.is_string())
    kind = ComparisonKindNamed(value.get<std::string>());
  else if (value.is_number_integer())
    kind = ComparisonKindOf(F::IntegerValue<int>(value, "Kind"));
  if (!kind) F::Malformed("Kind", "a comparison kind");
  return *kind;
}

// Collects the streamed lists while the parser walks the file.
class StreamedLists final : public JsonElementConsumer {
 public:
  std::vector<ComparisonRow> Rows;
  std::vector<SheetSnapshot> Sheets;

  // Starting afresh means that when a key occurs twice, the later array replaces the earlier one
  // instead of adding to it. Read streams just two keys, so whatever is not "Rows" is "Sheets".
  void ArrayStarted(std::string_view key) override {
    if (key == "Rows")
      Rows.clear();
    else
      Sheets.clear();
  }
  // Each element is converted at once, so the JSON form of a long list need not be held in memory
  // as a whole.
  void Element(std::string_view key, Json&& element) override {
    if (key == "Rows") {
      Rows.push_back(RowJson::Read(element));
    } else {
      // Sheets are checked here, whereas RowJson::Read makes the same check for rows itself.
      if (!element.is_object()) F::Malformed("Sheets", "a list of sheet snapshot objects");
      Sheets.push_back(SnapshotJson::ReadSheet(element));
    }
  }
};

// The list whose elements were streamed: none when absent or null.
template <class T>
SharedRecordList<T> StreamedList(const Json& root, std::string_view key, std::vector<T>& items) {
  // The document is asked only whether the list was there; the items come from the consumer. They
  // are moved out, so each list can be taken once.
  if (!F::OptionalArray(root, key)) return nullptr;
  return std::make_shared<const std::vector<T>>(std::move(items));
}

SessionRecord ReadRecord(const Json& root, StreamedLists& lists) {
  SessionRecord r;
  // These three are looked up before anything is converted, so a document lacking one of them is
  // refused by that member's name.
  const Json& id = Required(root, "Id");
  const Json& kind = Required(root, "Kind");
  const Json& options = Required(root, "Options");
  r.FormatVersion = F::Integer<int>(root, "FormatVersion");
  r.Id = F::TextOrNoneValue(id, "Id");
  r.ParentId = F::TextOrNone(root, "ParentId");
  r.Origin = F::TextOrNone(root, "Origin");
  r.Kind = KindOf(kind);
  // Null is valid here because WriteHead writes it for a record without options; any other value
  // that is not an object is refused.
  if (!options.is_null()) {
    if (!options.is_object()) F::Malformed("Options", "an object or null");
    r.Options = OptionsJson::Read(options);
  }
  r.SrcA = F::TextOrNone(root, "SrcA");
  r.SrcB = F::TextOrNone(root, "SrcB");
  r.SheetA = F::TextOrNone(root, "SheetA");
  r.SheetB = F::TextOrNone(root, "SheetB");
  r.SrcO = F::TextOrNone(root, "SrcO");
  r.SheetO = F::TextOrNone(root, "SheetO");
  if (const Json* pairing = F::OptionalArray(root, "Pairing")) {
    std::vector<PairLink> links;
    links.reserve(pairing->size());
    for (const Json& link : *pairing) {
      if (!link.is_object()) F::Malformed("Pairing", "a list of pair-link objects");
      // The indexes are kept as stored, negative ones included; PairLink::ToCorrespondence later
      // reads any negative as the missing side.
      links.push_back({F::Integer<int>(link, "A"), F::Integer<int>(link, "B")});
    }
    r.Pairing = std::make_shared<const std::vector<PairLink>>(std::move(links));
  }
  r.Summary = F::TextOrNone(root, "Summary");
  // The streamed lists are attached here, after the parser has finished, so their place in the
  // file relative to the other members does not matter.
  r.Sheets = StreamedList(root, "Sheets", lists.Sheets);
  if (const Json* container = F::OptionalObject(root, "Container"))
    r.Container = std::make_shared<const ContainerSnapshot>(SnapshotJson::ReadContainer(*container));
  r.Rows = StreamedList(root, "Rows", lists.Rows);
  if (const Json* twoWay = F::OptionalObject(root, "TwoWay"))
    r.TwoWay = TwoWayIds{F::TextOrNone(*twoWay, "oa"), F::TextOrNone(*twoWay, "ob")};
  if (const Json* painted = F::OptionalObject(root, "Painted"))
    r.Painted =
        ThreeWayPainted{F::TextOrNone(*painted, "O"), F::TextOrNone(*painted, "A"), F::TextOrNone(*painted, "B")};
  // The null is assigned explicitly, so an absent list reads as null whatever a new record starts
  // with.
  if (auto paths = F::TextListOrNone(root, "OutputPaths"))
    r.OutputPaths = std::make_shared<const std::vector<std::string>>(std::move(*paths));
  else
    r.OutputPaths = nullptr;
  r.ReportPath = F::TextOrNone(root, "ReportPath");
  // Stricter than the optional times below: leaving the member out keeps the record's initial
  // value, but a null or a number is refused like an unreadable text.
  if (const Json* saved = F::Find(root, "SavedAtUtc")) {
    const auto time = saved->is_string() ? SessionFile::ParseTime(saved->get<std::string>()) : std::nullopt;
    if (!time) F::Malformed("SavedAtUtc", "an ISO 8601 date-time");
    r.SavedAtUtc = *time;
  }
  r.SrcAModifiedUtc = OptionalTime(root, "SrcAModifiedUtc");
  r.SrcBModifiedUtc = OptionalTime(root, "SrcBModifiedUtc");
  r.SrcOModifiedUtc = OptionalTime(root, "SrcOModifiedUtc");
  return r;
}

}  // namespace

void SessionFile::RequireWritable(const SessionRecord& record) {
  if (record.Options) OptionsJson::RequireWritable(*record.Options);
}

void SessionFile::Write(JsonWriter& out, const SessionRecord& r, SessionEntrySpool* spooled) {
  WriteHead(out, r, spooled);
  WriteTail(out, r, spooled);
}

void SessionFile::WriteHead(JsonWriter& out, const SessionRecord& r, SessionEntrySpool* spooled) {
  // Runs before the first token, so options that cannot be stored are rejected while the output is
  // still untouched.
  RequireWritable(r);
  // Stays open when this method returns; WriteTail ends it.
  out.BeginObject();
  out.Key("FormatVersion");
  out.Integer(r.FormatVersion);
  out.Key("Id");
  out.String(r.Id);
  out.Key("ParentId");
  out.String(r.ParentId);
  out.Key("Origin");
  out.String(r.Origin);
  out.Key("Kind");
  // The name is stored, not the number, though KindOf reads both.
  out.String(ToString(r.Kind));
  out.Key("Options");
  r.Options ? OptionsJson::Write(out, *r.Options) : out.Null();
  out.Key("SrcA");
  out.String(r.SrcA);
  out.Key("SrcB");
  out.String(r.SrcB);
  out.Key("SheetA");
  out.String(r.SheetA);
  out.Key("SheetB");
  out.String(r.SheetB);
  out.Key("SrcO");
  out.String(r.SrcO);
  out.Key("SheetO");
  out.String(r.SheetO);
  out.Key("Pairing");
  WriteList(out, r.Pairing, [&](const PairLink& link) {
    out.BeginObject();
    out.Key("A");
    out.Integer(link.A);
    out.Key("B");
    out.Integer(link.B);
    out.EndObject();
  });
  out.Key("Summary");
  out.String(r.Summary);
  out.Key("Sheets");
  WriteList(out, r.Sheets, [&](const SheetSnapshot& sheet) { SnapshotJson::Write(out, sheet); });
  out.Key("Container");
  // With a spool, the record's own container and rows are ignored, even when they are set.
  if (spooled)
    spooled->WriteContainer(out);
  else
    r.Container ? SnapshotJson::Write(out, *r.Container) : out.Null();
  out.Key("Rows");
  if (spooled)
    spooled->WriteRows(out);
  else
    WriteList(out, r.Rows, [&](const ComparisonRow& row) { RowJson::Write(out, row); });
  out.Key("TwoWay");
  if (r.TwoWay) {
    out.BeginObject();
    out.Key("oa");
    out.String(r.TwoWay->oa);
    out.Key("ob");
    out.String(r.TwoWay->ob);
    out.EndObject();
  } else {
    out.Null();
  }
}

// Continues the object WriteHead began, so it needs the same writer, and the same spool if the
// head used one. The record may differ from the head's: PendingRecord::Finish passes a stamped
// copy that has the output paths and report filled in.
void SessionFile::WriteTail(JsonWriter& out, const SessionRecord& r, SessionEntrySpool* spooled) {
  out.Key("Painted");
  if (r.Painted) {
    out.BeginObject();
    out.Key("O");
    out.String(r.Painted->O);
    out.Key("A");
    out.String(r.Painted->A);
    out.Key("B");
    out.String(r.Painted->B);
    out.EndObject();
  } else {
    out.Null();
  }
  out.Key("OutputPaths");
  if (spooled)
    spooled->WriteOutputPaths(out);
  else
    WriteList(out, r.OutputPaths, [&](const std::string& path) { out.String(path); });
  out.Key("ReportPath");
  out.String(r.ReportPath);
  out.Key("SavedAtUtc");
  out.String(TimeText(r.SavedAtUtc));
  out.Key("SrcAModifiedUtc");
  WriteTime(out, r.SrcAModifiedUtc);
  out.Key("SrcBModifiedUtc");
  WriteTime(out, r.SrcBModifiedUtc);
  out.Key("SrcOModifiedUtc");
  WriteTime(out, r.SrcOModifiedUtc);
  // Ends the object opened in WriteHead.
  out.EndObject();
}

std::optional<SessionRecord> SessionFile::Read(std::istream& in) {
  StreamedLists lists;
  const JsonStreamParser parser({"Rows", "Sheets"}, MaxDepth);
  const Json root = parser.Parse(in, lists);
  // A document that is just null means no record and is no error; any other value that is not an
  // object is malformed.
  if (root.is_null()) return std::nullopt;
  if (!root.is_object()) F::Malformed("the document", "an object or null");
  return ReadRecord(root, lists);
}

std::string SessionFile::ToText(const SessionRecord& record) {
  return JsonText([&](JsonWriter& out) { Write(out, record); });
}

std::optional<SessionRecord> SessionFile::FromText(std::string_view text) {
  std::istringstream in{std::string(text)};
  return Read(in);
}

// For example, 2024-05-01T10:20:30+00:00 loses its last six characters and becomes
// 2024-05-01T10:20:30Z. The zero offset given here is what guarantees that ending.
std::string SessionFile::TimeText(SessionRecord::UtcTime time) {
  std::string text = DateTimeOffset{time, std::chrono::minutes(0)}.ToIso8601();
  // The offset form ends in "+00:00"; the file writes UTC as "Z".
  text.resize(text.size() - 6);
  return text + "Z";
}

std::optional<SessionRecord::UtcTime> SessionFile::ParseTime(std::string_view text) {
  // A text without "Z" or an offset parses only with a "Z" appended, and then means UTC.
  if (const auto utc = DateTimeOffset::ParseIso8601(std::string(text) + "Z")) return utc->Utc;
  // Reached by texts that carry their own zone, since an extra "Z" makes those unparsable.
  // 2024-05-01T10:00:00+02:00 fails above as "+02:00Z", parses here and gives 08:00 UTC, while the
  // same text without the offset has already been taken as 10:00 UTC.
  if (const auto withOffset = DateTimeOffset::ParseIso8601(text)) return withOffset->Utc;
  return std::nullopt;
}

}  // namespace Ruvex::UseCase
