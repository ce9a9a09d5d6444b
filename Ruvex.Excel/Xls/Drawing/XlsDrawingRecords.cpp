/*
 * Keeps a sheet's drawing editable between raw records and an Escher tree. Load gathers the
 * drawing data into segments, notes the byte offset where each is interrupted, then turns the
 * offsets into leaf indexes against the parsed tree. Those indexes are the state the methods
 * share: RecordsById looks records up by them, Insert shifts them, and Rebuild turns them back
 * into offsets of the newly serialised data. Everything that counts leaves must therefore do so in
 * one order, depth first with containers left out. Commit comes last and splices the rebuilt
 * records over the old run.
 */
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingRecords.h"

#include <algorithm>
#include <stdexcept>

#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingScanner.h"

namespace Ruvex::Excel::Xls {

namespace {

using Escher::EscherRecord;

// Writes the eight header bytes, then children, then own data, depth first. StatedLength goes out
// as it stands, so after an edit FixLengths has to run first; Load relies on this to get back the
// very bytes it read.
void AppendRecord(const EscherRecord& r, std::string& out, std::vector<std::size_t>& leafEnds) {
  Formats::AppendLE<std::uint16_t>(out, r.Options);
  Formats::AppendLE<std::uint16_t>(out, r.Type);
  Formats::AppendLE<std::uint32_t>(out, r.StatedLength);
  for (const EscherRecord& c : r.Children) AppendRecord(c, out, leafEnds);
  out.append(r.Data);
  // A container gets no entry, which keeps positions in leafEnds equal to the indexes LeafCount
  // counts.
  if (!r.IsContainer()) leafEnds.push_back(out.size());
}

// The index of the matching EOF of the BOF at `at`, or none.
std::optional<std::size_t> SubstreamEnd(const std::vector<XlsRawRecord>& records, std::size_t at) {
  // The BOF at `at` takes the depth to 1, so BOF BOF EOF EOF counts 1, 2, 1, 0 and gives the index
  // at + 3. Records that run out first give none.
  int depth = 0;
  for (std::size_t i = at; i < records.size(); ++i) {
    if (records[i].Sid == Sid::Bof) ++depth;
    if (records[i].Sid == Sid::Eof && --depth == 0) return i;
  }
  return std::nullopt;
}

// The pointers lead into the tree itself, so an Insert, which may move sibling records in their
// vector, can leave them dangling.
void CollectShapes(EscherRecord& r, std::map<std::uint32_t, EscherRecord*>& out) {
  if (!r.IsContainer()) return;
  if (r.Type == Escher::RecordType::SpContainer) {
    const EscherRecord* fsp = r.FirstChild(Escher::RecordType::Fsp);
    if (fsp && fsp->Data.size() >= 4) out[Formats::LoadU32(fsp->Data, 0)] = &r;
  }
  for (EscherRecord& c : r.Children) CollectShapes(c, out);
}

// Every stated length is the body the record has, so fixing lengths after an edit changes nothing else.
bool LengthsAgree(const EscherRecord& r) {
  if (r.StatedLength != r.BodySize()) return false;
  return std::all_of(r.Children.begin(), r.Children.end(), LengthsAgree);
}

// Must agree with the entries AppendRecord pushes: one for a leaf, the sum of the children for a
// container, and so 0 for an empty container.
std::size_t LeafCount(const EscherRecord& r) {
  if (!r.IsContainer()) return 1;
  std::size_t n = 0;
  for (const EscherRecord& c : r.Children) n += LeafCount(c);
  return n;
}

// Splits one stretch at MaxRecordBody: 10,000 bytes become records of 8,224 and 1,776. The first
// takes the kind the stretch began with and the rest are CONTINUE; empty data gives no record.
void Emit(std::string_view data, bool msoDrawingFirst, std::vector<XlsRawRecord>& out) {
  for (std::size_t p = 0; p < data.size(); p += MaxRecordBody) {
    const std::uint16_t sid = p == 0 && msoDrawingFirst ? Sid::MsoDrawing : Sid::Continue;
    out.push_back({sid, std::string(data.substr(p, std::min(MaxRecordBody, data.size() - p)))});
  }
}

}  // namespace

// Appends to leafEnds without clearing it, while offsets count from the start of this call's
// output, so callers pass an empty vector.
std::string XlsDrawingRecords::Serialize(const std::vector<EscherRecord>& records, std::vector<std::size_t>& leafEnds) {
  std::string out;
  for (const EscherRecord& r : records) AppendRecord(r, out, leafEnds);
  return out;
}

std::optional<XlsDrawingRecords> XlsDrawingRecords::Load(const std::vector<XlsRawRecord>& records) {
  // The drawing starts at the first MSODRAWING of the sheet's own level.
  std::optional<std::size_t> start;
  ForEachOwnRecord(records, [&](std::size_t i) {
    if (!start && records[i].Sid == Sid::MsoDrawing) start = i;
  });
  if (!start) return std::nullopt;

  XlsDrawingRecords d;
  d.first_ = *start;
  std::string data;
  std::vector<std::size_t> cutAt;  // per segment but the last: the data length where it ends
  // Used for what Feed returns: it tracks whether a CONTINUE carries on drawing data or the text
  // of a TXO, which the sid alone can't tell.
  XlsDrawingScanner::DrawingCollector classify;
  d.segments_.emplace_back();
  std::size_t i = *start;
  for (; i < records.size(); ++i) {
    const XlsRawRecord& r = records[i];
    if (r.Sid == Sid::Bof) {
      const auto eof = SubstreamEnd(records, i);
      if (!eof) return std::nullopt;
      // The whole substream is kept as one block and not fed to the collector, so the state from
      // before it, such as that after an OBJ, still decides what a following CONTINUE is.
      d.segments_.back().After.insert(d.segments_.back().After.end(), records.begin() + static_cast<long>(i),
                                      records.begin() + static_cast<long>(*eof) + 1);
      i = *eof;
      continue;
    }
    if (r.Sid != Sid::MsoDrawing && r.Sid != Sid::Continue && r.Sid != Sid::Obj && r.Sid != Sid::Txo) break;
    const bool isData = classify.Feed(r.Sid, r.Body);
    if (!isData) {
      d.segments_.back().After.push_back(r);
      continue;
    }
    Segment* s = &d.segments_.back();
    // A new stretch begins after interrupting records, or where a second MSODRAWING directly
    // follows data; a CONTINUE just extends the current one. With 100 bytes, an OBJ and 50 more
    // bytes, cutAt gets 100.
    if (!s->After.empty() || (s->HasData && r.Sid == Sid::MsoDrawing)) {
      cutAt.push_back(data.size());
      s = &d.segments_.emplace_back();
    }
    if (!s->HasData) s->StartsWithMsoDrawing = r.Sid == Sid::MsoDrawing;
    s->HasData = true;
    data += r.Body;
  }
  d.end_ = i;
  // A drawing in two runs is not one stream we could cut again.
  for (; i < records.size(); ++i)
    if (records[i].Sid == Sid::MsoDrawing) return std::nullopt;

  d.stream_ = Escher::EscherStream::Parse(data);
  if (!d.stream_.Tail.empty() || !std::all_of(d.stream_.Records.begin(), d.stream_.Records.end(), LengthsAgree))
    return std::nullopt;
  std::vector<std::size_t> leafEnds;
  // The byte comparison proves that leafEnds holds offsets valid for the data as read, which the
  // search for the cuts below depends on.
  if (Serialize(d.stream_.Records, leafEnds) != data) return std::nullopt;
  for (std::size_t k = 0; k < cutAt.size(); ++k) {
    // Each leaf has at least its header, so the ends rise strictly and a binary search works. With
    // ends 24, 60 and 100, a cut at 60 is leaf 1, while a cut at 70 finds 100 and is refused.
    auto leaf = std::lower_bound(leafEnds.begin(), leafEnds.end(), cutAt[k]);
    if (leaf == leafEnds.end() || *leaf != cutAt[k]) return std::nullopt;
    d.segments_[k].EndLeaf = static_cast<long>(leaf - leafEnds.begin());
  }
  // The last stretch ends with the last leaf, so that shapes added after it get stretches of their own.
  if (!leafEnds.empty() && leafEnds.back() == data.size())
    d.segments_.back().EndLeaf = static_cast<long>(leafEnds.size()) - 1;
  return d;
}

// Walks the tree while counting leaves and looks up which segment closes at each one. The Text
// pointers lead into segments_, so they last only until the next Insert changes that vector.
std::map<std::uint32_t, XlsDrawingRecords::ShapeRecords> XlsDrawingRecords::RecordsById() {
  std::map<long, Segment*> afterLeaf;
  for (Segment& s : segments_)
    if (!s.After.empty()) afterLeaf[s.EndLeaf] = &s;
  std::map<std::uint32_t, ShapeRecords> out;
  long leaf = 0;
  // Leaves in tree order; a shape's client data and client text box are leaves of its own.
  auto walk = [&](auto& self, const EscherRecord& r) -> void {
    if (!r.IsContainer()) {
      ++leaf;
      return;
    }
    const EscherRecord* fsp =
        r.Type == Escher::RecordType::SpContainer ? r.FirstChild(Escher::RecordType::Fsp) : nullptr;
    for (const EscherRecord& c : r.Children) {
      // The child is walked first, so leaf - 1 is then the index of its last leaf: a leaf child
      // with index 4 leaves the counter at 5.
      self(self, c);
      if (!fsp || fsp->Data.size() < 4) continue;
      auto after = afterLeaf.find(leaf - 1);
      if (after == afterLeaf.end()) continue;
      std::vector<XlsRawRecord>& records = after->second->After;
      const XlsRawRecord& first = records.front();
      // The size check covers the two 16-bit reads at offsets 4 and 6.
      if (c.Type == Escher::RecordType::ClientData && first.Sid == Sid::Obj && first.Body.size() >= 8 &&
          Formats::LoadU16(first.Body, 0) == 0x15) {
        ShapeRecords& shape = out[Formats::LoadU32(fsp->Data, 0)];
        shape.HasObj = true;
        shape.ObjectType = Formats::LoadU16(first.Body, 4);
        shape.ObjectId = Formats::LoadU16(first.Body, 6);
      }
      if (c.Type == Escher::RecordType::ClientTextbox && first.Sid == Sid::Txo)
        out[Formats::LoadU32(fsp->Data, 0)].Text = &records;
    }
  };
  for (const EscherRecord& r : stream_.Records) walk(walk, r);
  return out;
}

std::map<std::uint32_t, EscherRecord*> XlsDrawingRecords::ShapesById() {
  std::map<std::uint32_t, EscherRecord*> out;
  for (EscherRecord& r : stream_.Records) CollectShapes(r, out);
  return out;
}

// With path {0, 2} and at 1, `before` adds up the leaves of the first two children of top record 0
// and of the first child inside its third. New leaves are numbered from there.
void XlsDrawingRecords::Insert(const std::vector<std::size_t>& path, std::size_t at, std::vector<EscherRecord> records,
                               std::map<std::size_t, std::vector<XlsRawRecord>> after) {
  if (path.empty()) throw std::invalid_argument("path");
  // Leaves before the insertion point: all of the earlier siblings on the way down.
  std::size_t before = 0;
  std::vector<EscherRecord>* level = &stream_.Records;
  for (std::size_t depth = 0; depth <= path.size(); ++depth) {
    const std::size_t stop = depth < path.size() ? path[depth] : at;
    if (stop > level->size()) throw std::out_of_range("path");
    for (std::size_t k = 0; k < stop; ++k) before += LeafCount((*level)[k]);
    if (depth < path.size()) level = &(*level)[path[depth]].Children;
  }
  std::size_t inserted = 0;
  for (const EscherRecord& r : records) inserted += LeafCount(r);
  // With before 5 and 3 new leaves, a segment ending at leaf 4 stays and one ending at 5 now ends
  // at 8. An EndLeaf of -1 stays too.
  for (Segment& s : segments_)
    if (s.EndLeaf >= static_cast<long>(before)) s.EndLeaf += static_cast<long>(inserted);
  if (segments_.back().EndLeaf < 0) throw std::invalid_argument("the drawing does not end with a record");
  // The new cuts go before the first segment that ends past the insertion point.
  auto place = std::find_if(segments_.begin(), segments_.end(),
                            [&](const Segment& s) { return s.EndLeaf < 0 || s.EndLeaf >= static_cast<long>(before); });
  std::vector<Segment> added;
  // The map yields leaves in rising order, so the added segments are already sorted. Records put
  // at the very end of the drawing need an entry for their last leaf, as Rebuild throws on data
  // that no segment closes.
  for (auto& [leaf, recordsAfter] : after) {
    if (leaf >= inserted) throw std::out_of_range("after");
    Segment s;
    s.HasData = true;
    s.EndLeaf = static_cast<long>(before + leaf);
    s.After = std::move(recordsAfter);
    added.push_back(std::move(s));
  }
  // A stretch with no records after it runs on into the first new one, in one run of drawing records.
  if (place != segments_.begin() && std::prev(place)->After.empty() && !added.empty()) {
    added.front().StartsWithMsoDrawing = std::prev(place)->StartsWithMsoDrawing;
    // Erasing drops just a cut, not data: its bytes now belong to the first added segment.
    place = segments_.erase(std::prev(place));
  }
  segments_.insert(place, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  level->insert(level->begin() + static_cast<long>(at), std::make_move_iterator(records.begin()),
                std::make_move_iterator(records.end()));
}

// Works on a copy of the tree, so the lengths are fixed there and the loaded drawing stays as it
// was.
std::vector<XlsRawRecord> XlsDrawingRecords::Rebuild() const {
  std::vector<EscherRecord> records = stream_.Records;
  for (EscherRecord& r : records) r.FixLengths();
  std::vector<std::size_t> leafEnds;
  const std::string data = Serialize(records, leafEnds);
  std::vector<XlsRawRecord> out;
  std::size_t pos = 0;
  for (const Segment& s : segments_) {
    // An index past the last leaf, as after an edit that removed leaves, makes at() throw.
    const std::size_t end = s.EndLeaf < 0 ? data.size() : leafEnds.at(static_cast<std::size_t>(s.EndLeaf));
    if (s.HasData) Emit(std::string_view(data).substr(pos, end - pos), s.StartsWithMsoDrawing, out);
    pos = end;
    out.insert(out.end(), s.After.begin(), s.After.end());
  }
  if (pos != data.size()) throw std::logic_error("drawing data left after its last record");
  return out;
}

// Rebuild runs before the list is touched, so if it throws the list is unchanged. first_ and end_
// keep their loaded values, so the list must still have the drawing at those positions.
void XlsDrawingRecords::Commit(std::vector<XlsRawRecord>& records) const {
  std::vector<XlsRawRecord> rebuilt = Rebuild();
  records.erase(records.begin() + static_cast<long>(first_), records.begin() + static_cast<long>(end_));
  records.insert(records.begin() + static_cast<long>(first_), std::make_move_iterator(rebuilt.begin()),
                 std::make_move_iterator(rebuilt.end()));
}

}  // namespace Ruvex::Excel::Xls
