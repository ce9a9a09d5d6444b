/*
 * Walks a BIFF stream once by record header and sorts record bodies into one collector per sheet
 * and one list per chart. Nesting depth decides where a record goes: the sheet's own level feeds
 * its collector, deeper records go to the open chart. Each collector is a small state machine that
 * tells drawing data from text box text, and Build joins its pieces at the end. Charts embedded in
 * a sheet then go through a collector of their own for the shapes drawn inside them.
 */
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingScanner.h"

#include <optional>

#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Xls/Charts/XlsChartLayout.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"
#include "Ruvex.Excel/Xls/Records/SubstreamTracker.h"

namespace Ruvex::Excel::Xls {

using Formats::LoadU16;

namespace {

constexpr std::uint16_t kMsoDrawing = 0x00EC;

bool IsSheetBofType(std::uint16_t type) {
  return type == BofType::Module || type == BofType::Worksheet || type == BofType::Chart || type == BofType::MacroSheet;
}

}  // namespace

// Stores views, not copies, of the bodies, so the bytes behind them must live until Build has
// joined them.
bool XlsDrawingScanner::DrawingCollector::Feed(std::uint16_t sid, std::string_view body) {
  switch (sid) {
    case Sid::Continue:
      if (state_ == State::Drawing) {
        pieces_.push_back(body);
        return true;
      } else if (state_ == State::Text) {
        if (textCharacters_ > 0) {
          // The low bit of the first byte tells two-byte from one-byte characters. With 10
          // characters due, a 21-byte body with the bit set gives (21 - 1) / 2 = 10 and ends the
          // text. An empty body gives -1 and is ignored.
          const long long width = (!body.empty() && (static_cast<unsigned char>(body[0]) & 0x01)) ? 2 : 1;
          const long long characters = (static_cast<long long>(body.size()) - 1) / width;
          if (characters > 0) textCharacters_ -= characters;
        } else {
          // Once the characters are used up, further bodies count as formatting runs, measured in
          // bytes.
          runBytes_ -= static_cast<long long>(body.size());
        }
        // With both counts used up, the next CONTINUE is drawing data again.
        if (textCharacters_ <= 0 && runBytes_ <= 0) state_ = State::Drawing;
      }
      break;
    case Sid::Obj:
      if (body.size() >= 8 && LoadU16(body, 0) == 0x0015) objects_.emplace_back(LoadU16(body, 4), LoadU16(body, 6));
      state_ = State::Drawing;
      break;
    case kMsoDrawing:
      pieces_.push_back(body);
      state_ = State::Drawing;
      return true;
    case Sid::Txo:
      // A TXO too short to hold a count is taken to have none, so no CONTINUE is expected as its
      // text.
      textCharacters_ = body.size() >= 12 ? LoadU16(body, 10) : 0;
      runBytes_ = body.size() >= 14 ? LoadU16(body, 12) : 0;
      state_ = (textCharacters_ != 0 || runBytes_ != 0) ? State::Text : State::Drawing;
      break;
    default:
      // Any other record breaks the run: a CONTINUE after it belongs to that record and is not
      // collected.
      state_ = State::None;
      break;
  }
  return false;
}

XlsSheetDrawing XlsDrawingScanner::DrawingCollector::Build(std::vector<std::vector<XlsChartRecord>> charts,
                                                           std::vector<XlsSheetDrawing> chartDrawings) const {
  std::size_t n = 0;
  for (std::string_view p : pieces_) n += p.size();
  std::string escher;
  escher.reserve(n);
  for (std::string_view p : pieces_) escher.append(p);
  return XlsSheetDrawing{std::make_shared<const std::string>(std::move(escher)), objects_, std::move(charts),
                         std::move(chartDrawings)};
}

// Without a chart record the index is negative and all records are fed.
XlsSheetDrawing XlsDrawingScanner::DrawingInChart(const std::vector<XlsChartRecord>& records) {
  const int k = XlsChartLayout::IndexOfChartRecord(
      records, [](const XlsChartRecord& r) { return r.Sid; }, 0, -1);
  const std::size_t end = k < 0 ? records.size() : static_cast<std::size_t>(k);
  DrawingCollector collector;
  for (std::size_t i = 0; i < end; ++i) {
    collector.Feed(static_cast<std::uint16_t>(records[i].Sid), records[i].Data);
  }
  return collector.Build({}, {});
}

std::vector<XlsSheetDrawing> XlsDrawingScanner::ScanSheetDrawings(std::string_view stream, const Filter& filter) {
  int depth = 0;
  std::vector<DrawingCollector> collectors;
  std::vector<std::vector<std::vector<XlsChartRecord>>> charts;
  std::vector<bool> chartSheets;
  bool wanted = false;
  bool inChartSheet = false;
  std::vector<XlsChartRecord>* open = nullptr;
  std::size_t pos = 0;
  // Four bytes are needed for a header. pos can't pass the end, because the body length is checked
  // before it is added, so the unsigned subtraction doesn't wrap.
  while (stream.size() - pos > 3) {
    const std::uint16_t sid = LoadU16(stream, pos);
    const std::size_t length = LoadU16(stream, pos + 2);
    pos += 4;
    if (length > stream.size() - pos) break;
    const std::string_view body = stream.substr(pos, length);
    pos += length;
    const bool framing = sid == Sid::Bof || sid == Sid::Eof;
    // Taken from the depth before this record changes it. A chart sheet's records lie at depth 1,
    // those of an embedded chart at 2 or more.
    const bool intoChart = !framing && open != nullptr && (inChartSheet ? depth == 1 : depth > 1);
    const bool feed = depth == 1 && !framing && wanted;
    if (sid == Sid::Bof) {
      const std::uint16_t type = SubstreamTracker::BofTypeOf(body);
      if (depth == 0) {
        open = nullptr;
        inChartSheet = false;
        if (IsSheetBofType(type)) {
          collectors.emplace_back();
          charts.emplace_back();
          chartSheets.push_back(false);
          // Only BOFs of sheet types count towards the index. An unwanted sheet still has its
          // empty entry, which keeps the result in step with sheet indexes.
          const int index = static_cast<int>(collectors.size()) - 1;
          wanted = !filter || filter(index);
          if (wanted && type == BofType::Chart) {
            open = &charts.back().emplace_back();
            chartSheets.back() = true;
            inChartSheet = true;
          }
        } else {
          wanted = false;
        }
      } else if (depth == 1 && wanted && type == BofType::Chart && !collectors.empty()) {
        // Growing the list may move the earlier charts, so `open` is set anew here.
        open = &charts.back().emplace_back();
      }
      ++depth;
    } else if (sid == Sid::Eof) {
      // A stray EOF at depth 0 is ignored.
      if (depth > 0) --depth;
      if (inChartSheet ? depth == 0 : depth < 2) {
        open = nullptr;
        inChartSheet = false;
      }
    }
    if (intoChart) open->push_back({sid, std::string(body)});
    if (feed && !collectors.empty()) {
      // Other records are fed with an empty body, since their sid alone must end a run of drawing
      // data.
      const bool kept = sid == Sid::Continue || sid == Sid::Obj || sid == kMsoDrawing || sid == Sid::Txo;
      collectors.back().Feed(sid, kept ? body : std::string_view());
    }
  }
  std::vector<XlsSheetDrawing> out;
  out.reserve(collectors.size());
  for (std::size_t i = 0; i < collectors.size(); ++i) {
    std::vector<XlsSheetDrawing> chartDrawings;
    // A chart sheet's own drawing lies at depth 1 and has already gone to its collector.
    if (!chartSheets[i]) {
      for (const auto& records : charts[i]) chartDrawings.push_back(DrawingInChart(records));
    }
    out.push_back(collectors[i].Build(std::move(charts[i]), std::move(chartDrawings)));
  }
  return out;
}

}  // namespace Ruvex::Excel::Xls
