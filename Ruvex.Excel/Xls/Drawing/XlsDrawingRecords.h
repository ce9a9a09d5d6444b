#pragma once
// A sheet's drawing as one editable Escher stream over the raw records it was
// read from. A drawing is spread over MSODRAWING and CONTINUE records with
// other records in between (OBJ, TXO with its text, whole embedded chart
// substreams); each place where such records interrupt the data falls on the
// end of a leaf record. The drawing is read as one stream, the interruptions
// are kept as cuts at leaf ends, and writing back serialises the edited
// stream, cuts it at the same leaves (whose offsets may have moved) and
// splits every stretch of data into records of at most 8,224 bytes. So the
// part of a drawing after an embedded chart is no special case.
//
// Loading is exact or nothing: data that does not serialise back to the very
// bytes read, an interruption that is not at a leaf end, drawing records after
// the drawing's run of records, or a substream without its EOF give none.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Excel/Xls/Escher/EscherRecord.h"
#include "Ruvex.Excel/Xls/Writing/XlsRawRecord.h"

namespace Ruvex::Excel::Xls {

class XlsDrawingRecords {
 public:
  // Drawing data too deep or too large raises Escher::EscherFormatException.
  static std::optional<XlsDrawingRecords> Load(const std::vector<XlsRawRecord>& records);

  // The parsed drawing, to be edited in place (lengths are fixed on writing).
  // Edits change the data of records, not their number or order: the cuts
  // are kept by leaf index, and only Insert adds records with cuts of their own.
  Escher::EscherStream& Stream() noexcept { return stream_; }
  // Every shape container (OfficeArtSpContainer with a shape record) by shape
  // id; a later shape with the same id replaces an earlier one.
  std::map<std::uint32_t, Escher::EscherRecord*> ShapesById();
  // The records of a shape that stand between its drawing records: the OBJ
  // after its client data and the TXO (with the CONTINUE records of its text
  // and runs) after its client text box.
  struct ShapeRecords {
    bool HasObj = false;
    std::uint16_t ObjectType = 0, ObjectId = 0;  // the OBJ's common data (ftCmo)
    // The TXO and its CONTINUE records, to be edited in place; null when the shape has no text.
    std::vector<XlsRawRecord>* Text = nullptr;
  };
  // By shape id, every shape whose client data an OBJ or whose client text box a TXO follows.
  std::map<std::uint32_t, ShapeRecords> RecordsById();

  // Inserts records as children of the container reached by `path` (indexes
  // from the top records down) before its child `at`; `after` gives, by the
  // index of a leaf among the inserted records (in tree order), the records
  // that follow it (an OBJ after client data, a TXO after a client text box).
  void Insert(const std::vector<std::size_t>& path, std::size_t at, std::vector<Escher::EscherRecord> records,
              std::map<std::size_t, std::vector<XlsRawRecord>> after);

  // The records that stand for the edited drawing, in place of [First, End).
  std::vector<XlsRawRecord> Rebuild() const;
  // Replaces the drawing's records in the list it was loaded from.
  void Commit(std::vector<XlsRawRecord>& records) const;
  std::size_t First() const noexcept { return first_; }
  std::size_t End() const noexcept { return end_; }

  // The bytes of records serialised one after another, and the end offset of
  // every leaf record in order.
  static std::string Serialize(const std::vector<Escher::EscherRecord>& records, std::vector<std::size_t>& leafEnds);

 private:
  // One stretch of drawing data and the records that follow it.
  struct Segment {
    bool StartsWithMsoDrawing = true;
    bool HasData = false;
    long EndLeaf = -1;  // the leaf whose end closes the data; -1: the end of the stream
    std::vector<XlsRawRecord> After;
  };

  Escher::EscherStream stream_;
  std::vector<Segment> segments_;
  std::size_t first_ = 0;
  std::size_t end_ = 0;
};

}  // namespace Ruvex::Excel::Xls
