/*
 * Recolours the charts of a legacy sheet on the level of raw BIFF records. CleanAndPaint finds
 * each chart's records and gives a copy to PaintChart, which sends it through one ChartWalk and
 * returns the result only if its blocks are balanced and its records fit; the sheet is changed
 * only then. The walk goes over the records once and keeps a stack of open Begin and End blocks,
 * from which each record learns whether it belongs to a series, a frame or a text. Without a paint
 * a chart is still neutralised.
 */
#include "Ruvex.Excel/Painting/Legacy/XlsChartPainter.h"

#include <array>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Formats/XmlStreamWriter.h"
#include "Ruvex.Excel/Painting/Package/ChartColorPainter.h"
#include "Ruvex.Excel/Painting/Package/PaintNamespaces.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"
#include "Ruvex.Excel/Xls/Charts/XlsChartLayout.h"
#include "Ruvex.Excel/Xls/Charts/XlsChartParser.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"
#include "Ruvex.Excel/Xls/Records/SubstreamTracker.h"

namespace Ruvex::Excel {

namespace {

using Core::Comparison::ChartDiffKind;
using Core::Comparison::ChartItemKind;
using Formats::LoadU16;
using Formats::StoreLE;
using Xls::XlsRawRecord;
using Pair = XlsChartPainter::Pair;

namespace S {
constexpr std::uint16_t LineFormat = 0x1007, MarkerFormat = 0x1009, AreaFormat = 0x100A, ChartFormat = 0x1014,
                        Legend = 0x1015, Pie = 0x1019, Tick = 0x101E, FontX = 0x1026, Frame = 0x1032, PlotArea = 0x1035,
                        LegendException = 0x1043, Pos = 0x104F, GelFrame = 0x1066, ShapeProps = 0x08A4,
                        TextProps = 0x08A5, RichText = 0x08A6;
}  // namespace S
using Xls::ChartSid::Begin;
using Xls::ChartSid::Chart;
using Xls::ChartSid::DataFormat;
using Xls::ChartSid::End;
using Xls::ChartSid::ObjectLink;
using Xls::ChartSid::Series;
using Xls::ChartSid::Text;

// One open Begin..End block. Owner is the type of the record right before Begin and OwnerPrev the
// one before that, which tells a frame that follows PLOTAREA. TextLink is the link of the nearest
// enclosing TEXT, handed down to inner blocks.
struct Scope {
  int Owner = 0;
  int OwnerPrev = 0;
  std::uint64_t TextLink = 0;
};

enum FrameKind { NotFrame = 0, PlotAreaFrame = 1, ChartAreaFrame = 2, LegendFrame = 3, TextFrame = 4, OtherFrame = 5 };

// A link packs three 16-bit fields: the object lowest, then the series, then the point. Object 4
// with series 2 and point 3 is 0x000300020004.
int LinkObject(std::uint64_t link) { return static_cast<int>(link & 0xFFFF); }
bool IsTitleLink(std::uint64_t link) {
  return LinkObject(link) == 1 || Xls::XlsChartLayout::IsAxisTitleLink(LinkObject(link));
}

// Expects six hex digits and writes four bytes, red first. The caller must have checked that the
// body reaches that far.
void WriteRgb(std::string& data, std::size_t at, const std::string& rgb) {
  for (std::size_t k = 0; k < 3; ++k) data[at + k] = static_cast<char>(std::stoul(rgb.substr(2 * k, 2), nullptr, 16));
  data[at + 3] = '\0';
}

void SetTextColor(std::string& data, const Pair& c) {
  // The last field written ends at byte 28, so a shorter body is left alone.
  if (data.size() <= 27) return;
  WriteRgb(data, 4, c.Rgb);
  // Clears the automatic colour flag; while it is set the colour stored here would not be used.
  // The RGB value and the palette index are both written, so that they name the same colour.
  data[24] = static_cast<char>(data[24] & ~1);
  StoreLE<std::uint16_t>(data, 26, c.Index);
}

// Same scheme as for text: colour, automatic flag, palette index. The body must have at least 12
// bytes.
void SetLine(std::string& data, const Pair& c) {
  WriteRgb(data, 0, c.Rgb);
  data[8] = static_cast<char>(data[8] & ~1);
  StoreLE<std::uint16_t>(data, 10, c.Index);
}

// Expects the frame's own block on top of the stack. The order of the tests matters: a frame of a
// text inside the legend counts as the legend's, because the legend is looked for before the text.
int FrameRole(const std::vector<Scope>& stack) {
  const Scope& top = stack.back();
  if (top.OwnerPrev == S::PlotArea) return PlotAreaFrame;
  // The block around the frame belongs to the CHART record, so the frame is that of the whole
  // chart area.
  if (stack.size() >= 2 && stack[stack.size() - 2].Owner == Chart) return ChartAreaFrame;
  for (const Scope& s : stack)
    if (s.Owner == S::Legend) return LegendFrame;
  for (const Scope& s : stack)
    if (s.Owner == Text) return TextFrame;
  return OtherFrame;
}

// The position of every TEXT record that owns a block, with the link of the block's OBJECTLINK.
std::map<std::size_t, std::uint64_t> TextLinksOf(const std::vector<XlsRawRecord>& records) {
  std::map<std::size_t, std::uint64_t> out;
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    // A TEXT without a block of its own has no link and gets no entry.
    if (records[i].Sid != Text || records[i + 1].Sid != Begin) continue;
    int depth = 0;
    for (std::size_t j = i + 1; j < records.size(); ++j) {
      if (records[j].Sid == Begin) ++depth;
      if (records[j].Sid == End && --depth == 0) break;
      const std::string& d = records[j].Body;
      // Depth 1 is the TEXT's own block; links in nested blocks belong to something else and are
      // passed over.
      if (depth == 1 && records[j].Sid == ObjectLink && d.size() >= 2) {
        std::uint64_t link = LoadU16(d, 0);
        // A short record gives only the object, leaving series and point at 0.
        if (d.size() >= 6) link |= (std::uint64_t{LoadU16(d, 2)} << 16) | (std::uint64_t{LoadU16(d, 4)} << 32);
        out[i] = link;
      }
    }
  }
  return out;
}

// Pointers into the record vector given to LegendTextOf, which must stay unchanged while they are
// used. Any of them may be null.
struct LegendText {
  const XlsRawRecord* Text = nullptr;
  const XlsRawRecord* Pos = nullptr;
  const XlsRawRecord* FontX = nullptr;
};

LegendText LegendTextOf(const std::vector<XlsRawRecord>& records) {
  LegendText out;
  std::size_t i = 0;
  while (i < records.size() && records[i].Sid != S::Legend) ++i;
  while (i < records.size() && records[i].Sid != Text) ++i;
  // No legend, or no text after it: all three stay null and no legend exceptions are added.
  if (i == records.size()) return out;
  out.Text = &records[i];
  if (i + 1 >= records.size() || records[i + 1].Sid != Begin) return out;
  int depth = 0;
  for (std::size_t j = i + 1; j < records.size(); ++j) {
    if (records[j].Sid == Begin) ++depth;
    if (records[j].Sid == End && --depth == 0) break;
    if (depth != 1) continue;
    // Only the first POS and the first FONTX directly in the block are kept.
    if (records[j].Sid == S::Pos && !out.Pos) out.Pos = &records[j];
    if (records[j].Sid == S::FontX && !out.FontX) out.FontX = &records[j];
  }
  return out;
}

// Writes a complete legend exception that colours one series' legend entry. All three pointers
// must be set. The two Begin records are closed by two End records, so the balance of the chart is
// kept.
void AppendLegendException(std::vector<XlsRawRecord>& out, const LegendText& legend, const Pair& color) {
  // The length is passed because the body contains a zero byte, which would end a plain string
  // literal early.
  out.push_back({S::LegendException, std::string("\xFF\xFF\x02\x00", 4)});
  out.push_back({Begin, ""});
  // A copy of the legend's own text, so that the entry differs from the others in colour only.
  XlsRawRecord text = *legend.Text;
  SetTextColor(text.Body, color);
  out.push_back(std::move(text));
  out.push_back({Begin, ""});
  out.push_back(*legend.Pos);
  out.push_back(*legend.FontX);
  out.push_back({Xls::ChartSid::Ai, std::string("\x00\x01\x00\x00\x00\x00\x00\x00", 8)});
  out.push_back({End, ""});
  out.push_back({End, ""});
}

// One pass over one chart. It keeps references to the records, colours and string lookup, which
// must outlive it, and Run moves the output away, so an instance serves a single run.
class ChartWalk {
 public:
  ChartWalk(const std::vector<XlsRawRecord>& records, const ChartPaint* paint, const XlsChartPainter::Colors& colors,
            const XlsChartPainter::SharedString& sst)
      : records_(records), paint_(paint), colors_(colors), sst_(sst) {
    links_ = TextLinksOf(records);
    legend_ = LegendTextOf(records);
    std::vector<Xls::XlsChartParser::RawRecord> raw;
    for (const auto& r : records) {
      raw.emplace_back(r.Sid, r.Body);
      // Found out before the walk, because the series and their line formats come ahead of the PIE
      // record in the stream.
      if (r.Sid == S::Pie) pie_ = true;
    }
    slots_ = Xls::XlsChartParser::ClassifySeries(raw);
    // Data-label links name series as the comparison model numbers them.
    for (auto& [at, link] : links_) {
      // Only data label links carry a series number. If file series 2 has model index 1, its
      // series field changes from 2 to 1; a series without a model index gets 0xFFFF, so that it
      // does not pass for another series.
      if (LinkObject(link) != 4) continue;
      const std::size_t series = (link >> 16) & 0xFFFF;
      const std::uint64_t model = series < slots_.size() && slots_[series].Index >= 0
                                      ? static_cast<std::uint64_t>(slots_[series].Index)
                                      : 0xFFFF;
      link = (link & ~(std::uint64_t{0xFFFF} << 16)) | (model << 16);
    }
  }

  std::vector<XlsRawRecord> Run() {
    for (std::size_t i = 0; i < records_.size(); ++i) Step(i);
    return std::move(out_);
  }

 private:
  // The colour for the current series, or none if it is not marked. `painted` is true only if the
  // slot has an index of its own; a slot that borrows its parent's index gets the colour but no
  // legend entry.
  std::optional<Pair> SeriesColor(bool& painted) const {
    painted = false;
    // series_ is -1 until the first SERIES record, and there may be more records than classified
    // slots.
    if (!paint_ || series_ < 0 || static_cast<std::size_t>(series_) >= slots_.size()) return std::nullopt;
    const auto& slot = slots_[static_cast<std::size_t>(series_)];
    const int model = slot.Index >= 0 ? slot.Index : slot.Parent;
    auto kind = paint_->Series->find(model);
    if (kind == paint_->Series->end()) return std::nullopt;
    painted = slot.Index >= 0;
    // A colour given for this very series goes before the one that follows from the kind of
    // change.
    if (paint_->SeriesArgb)
      if (auto argb = (*paint_->SeriesArgb)->find(model); argb != (*paint_->SeriesArgb)->end())
        return colors_.FromArgb(argb->second);
    return kind->second == ChartItemKind::SeriesChanged ? colors_.ChangedSeries : colors_.Redundant;
  }

  // The mark for a changed title, axis title or data label; none means the text is not marked. An
  // explicit colour goes before the default. For labels the link must already hold the model's
  // series number, as the constructor leaves it.
  std::optional<Pair> ChangedTextColor(std::uint64_t link) const {
    if (!paint_) return std::nullopt;
    const int object = LinkObject(link);
    if (object == 1 && paint_->TitleChanged)
      return paint_->TitleArgb ? colors_.FromArgb(*paint_->TitleArgb) : colors_.Diff;
    if (Xls::XlsChartLayout::IsAxisTitleLink(object) && paint_->AxisTitlesChanged)
      return paint_->AxisTitlesArgb ? colors_.FromArgb(*paint_->AxisTitlesArgb) : colors_.Diff;
    if (object == 4 && paint_->Labels) {
      const LabelKey key{static_cast<int>((link >> 16) & 0xFFFF), static_cast<int>((link >> 32) & 0xFFFF)};
      auto kind = (*paint_->Labels)->find(key);
      if (kind == (*paint_->Labels)->end()) return std::nullopt;
      if (paint_->LabelArgb)
        if (auto argb = (*paint_->LabelArgb)->find(key); argb != (*paint_->LabelArgb)->end())
          return colors_.FromArgb(argb->second);
      return kind->second == ChartItemKind::DataLabelChanged ? colors_.Diff : colors_.Redundant;
    }
    return std::nullopt;
  }

  // Needs a paint; both callers test for one first.
  Pair AreaColor() const {
    if (paint_->AreaArgb) return colors_.FromArgb(*paint_->AreaArgb);
    return paint_->Kind != ChartDiffKind::Changed ? colors_.Redundant : colors_.Diff;
  }

  void Step(std::size_t i) {
    const XlsRawRecord& record = records_[i];
    XlsRawRecord r = record;
    std::string& d = r.Body;
    // A copy, so that pushing to or popping from the stack below cannot change it.
    const Scope top = stack_.empty() ? Scope{} : stack_.back();
    const bool inSeries = std::any_of(stack_.begin(), stack_.end(), [](const Scope& s) { return s.Owner == Series; });
    // Only the DATAFORMAT block inside a series styles the series; the same records elsewhere in
    // the chart are not recoloured as such.
    const bool seriesFormat = inSeries && top.Owner == DataFormat;
    const bool inFrame = top.Owner == S::Frame;
    const int frame = inFrame ? FrameRole(stack_) : NotFrame;
    bool seriesPainted = false;
    const std::optional<Pair> seriesColor = inSeries ? SeriesColor(seriesPainted) : std::nullopt;
    bool emit = true;
    int type = r.Sid;

    switch (r.Sid) {
      case Series:
        // Counts SERIES records from 0, in step with slots_. The flag is reset so that each series
        // is checked for its own legend exception.
        ++series_;
        legendExceptionSeen_ = false;
        break;
      case Begin:
        // Only a block directly after a TEXT takes that text's link; others inherit the one around
        // them.
        stack_.push_back({prev_, prevPrev_, prev_ == Text ? lastTextLink_ : top.TextLink});
        // The remembered line and area must come from the same block as the shape properties whose
        // checksum they feed.
        latestLine_.reset();
        latestArea_.reset();
        break;
      case End:
        if (!stack_.empty()) {
          // A marked series without a legend exception gets one here. It is appended before the
          // End itself is emitted, so it lands inside the series block.
          if (top.Owner == Series && !legendExceptionSeen_ && legend_.Text && legend_.Pos && legend_.FontX) {
            bool painted = false;
            const std::optional<Pair> c = SeriesColor(painted);
            if (c && painted) AppendLegendException(out_, legend_, *c);
          }
          // An End without an open block does not touch the stack; Balanced later rejects such a
          // chart.
          stack_.pop_back();
        }
        break;
      case S::LegendException:
        legendExceptionSeen_ = inSeries;
        break;
      case Text: {
        auto link = links_.find(i);
        // Looked up by the position in the source records, which differs from the position in out_
        // once records are added or dropped.
        lastTextLink_ = link == links_.end() ? 0 : link->second;
        const bool inException =
            std::any_of(stack_.begin(), stack_.end(), [](const Scope& s) { return s.Owner == S::LegendException; });
        // The text of a marked series' legend entry takes the series colour, a title turns red
        // where the paint asks for it, and all remaining text becomes black.
        if (inException && seriesPainted && seriesColor)
          SetTextColor(d, *seriesColor);
        else if (paint_ && paint_->RedTitleText && link != links_.end() && IsTitleLink(link->second))
          SetTextColor(d, colors_.FromArgb("FFFF0000"));
        else
          SetTextColor(d, colors_.Black);
        break;
      }
      case S::Tick:
        if (d.size() >= 28) {
          WriteRgb(d, 4, colors_.Black.Rgb);
          d[24] = static_cast<char>(d[24] & ~1);
          StoreLE<std::uint16_t>(d, 26, colors_.Black.Index);
        }
        break;
      case S::LineFormat:
        // In a pie chart the line is the border of the slices and turns white whatever the series
        // colour; elsewhere it is the series colour, or grey for an unmarked series.
        if (seriesFormat && d.size() >= 12) SetLine(d, pie_ ? colors_.White : seriesColor.value_or(colors_.Gray));
        // Stored after recolouring, since the checksum has to match the record as written. The
        // line of a frame is remembered although it is not changed.
        if ((seriesFormat || inFrame) && d.size() >= 12) latestLine_ = d;
        break;
      case S::MarkerFormat:
        if (seriesFormat && d.size() >= 16) {
          // Foreground and background both take the series colour, each as RGB value and as
          // palette index, so the marker is one solid colour.
          const Pair c = seriesColor.value_or(colors_.Gray);
          WriteRgb(d, 0, c.Rgb);
          WriteRgb(d, 4, c.Rgb);
          d[10] = static_cast<char>(d[10] & ~1);
          StoreLE<std::uint16_t>(d, 12, c.Index);
          StoreLE<std::uint16_t>(d, 14, c.Index);
        }
        break;
      case S::AreaFormat:
        if ((inFrame || seriesFormat) && d.size() >= 16) {
          Pair c = colors_.White;
          // Pattern 0 means no fill and 1 a solid one. Series, a marked chart area and the frame
          // of a changed text are filled; other frames keep 0 and the white is not shown.
          std::uint16_t fls = 0;
          if (seriesFormat) {
            c = seriesColor.value_or(colors_.Gray);
            fls = 1;
          } else if (frame == ChartAreaFrame && paint_) {
            c = AreaColor();
            fls = 1;
          } else if (auto changed = frame == TextFrame ? ChangedTextColor(top.TextLink) : std::nullopt) {
            c = *changed;
            fls = 1;
          }
          WriteRgb(d, 0, c.Rgb);
          StoreLE<std::uint16_t>(d, 8, fls);
          // With the automatic flag left on, the fill written here would not apply.
          d[10] = static_cast<char>(d[10] & ~1);
          StoreLE<std::uint16_t>(d, 12, c.Index);
          latestArea_ = d;
        }
        break;
      case S::ChartFormat:
        // Turns off the varying of colours by point, so that the slices of a pie follow the series
        // colour.
        if (pie_ && d.size() > 17) d[16] = static_cast<char>(d[16] & ~1);
        break;
      case S::GelFrame:
        // Holds a gradient, pattern or picture fill that would cover the plain area colour, so it
        // is dropped where the area is recoloured.
        emit = !(inFrame || seriesFormat);
        break;
      case S::ShapeProps:
      case S::TextProps:
      case S::RichText:
        RewriteStream(r.Sid, d, inFrame, seriesFormat, frame, top.TextLink, seriesColor.value_or(colors_.Gray));
        break;
      case Xls::Sid::LabelSst:
        // Replaces the index into the shared strings by the text itself. Without a lookup, or
        // without a text for the index, the record stays as it is.
        if (sst_ && d.size() >= 10)
          if (auto text = sst_(Formats::LoadU32(d, 6))) {
            r = {Xls::Sid::Label, XlsChartPainter::LabelBody(d, *text)};
            // Keeps prev_ in line with the record that is really written.
            type = Xls::Sid::Label;
          }
        break;
      default:
        break;
    }
    if (emit) out_.push_back(std::move(r));
    // Runs for dropped records too, so the owner of the next block follows the order of the
    // source.
    prevPrev_ = prev_;
    prev_ = type;
  }

  // The Office 2007 shape and text properties a chart record carries as
  // DrawingML after a fixed header, recoloured by the same rules.
  void RewriteStream(std::uint16_t sid, std::string& d, bool inFrame, bool seriesFormat, int frame, std::uint64_t link,
                     const Pair& seriesColor) {
    // The fixed header is 24 bytes for shape properties and 20 for the text kinds; its last four
    // bytes hold the length of the XML, hence h - 4 below.
    const std::size_t h = sid == S::ShapeProps ? 24 : 20;
    if (d.size() < h) return;
    XmlDocument doc;
    if (d.size() > h) {
      const std::string_view xml = std::string_view(d).substr(h);
      // Starting at 4 passes the '<' of a leading XML declaration, so the next one found opens the
      // root element. The declaration is written anew below.
      const std::size_t start = xml.find('<', std::min<std::size_t>(4, xml.size()));
      if (start == std::string_view::npos) return;
      doc = XmlDom::Load(xml.substr(start));
    }
    // Without XML there is nothing to recolour, except for a marked chart area, which needs a new
    // element to carry its fill.
    if (!doc.Root) {
      if (sid != S::ShapeProps || frame != ChartAreaFrame || !paint_) return;
      doc.Root = XmlDom::NewElement(PaintNamespaces::DrawingMain, "spPr");
      doc.Root->Prefix = "a";
    }
    XmlElement& e = *doc.Root;
    if (sid != S::ShapeProps) {
      // Black first for all text, then red over it for a title that asks for it; the order decides
      // the result.
      ChartColorPainter::SetTextColor(e, "000000");
      if (paint_ && paint_->RedTitleText && IsTitleLink(link)) ChartColorPainter::SetTextColor(e, "FF0000");
    } else if (inFrame) {
      // The same choice as for AREAFORMAT: the marked chart area and changed texts are filled,
      // other frames lose their fill. The two forms must agree, whichever a reader uses.
      std::optional<Pair> changed = frame == TextFrame && paint_ ? ChangedTextColor(link) : std::nullopt;
      if (frame == ChartAreaFrame && paint_)
        ChartColorPainter::ReplaceFill(e, ChartColorPainter::Solid(AreaColor().Rgb, "30000"));
      else if (changed)
        ChartColorPainter::ReplaceFill(e, ChartColorPainter::Solid(changed->Rgb));
      else
        ChartColorPainter::SetNoFill(e);
    } else if (seriesFormat) {
      ChartColorPainter::SetLine(e, seriesColor.Rgb);
      // A fill is only replaced, not added, so a series drawn by its line alone stays that way.
      // One hit is enough.
      for (const char* fill : {"solidFill", "gradFill", "pattFill", "blipFill"})
        if (XmlDom::Child(e, fill, nullptr)) {
          ChartColorPainter::ReplaceFill(e, ChartColorPainter::Solid(seriesColor.Rgb));
          break;
        }
    } else {
      return;
    }
    Formats::StringXmlOutput out;
    {
      Formats::XmlStreamWriter writer(out);
      XmlDom::Write(writer, e);
      writer.Flush();
    }
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" + out.Bytes();
    // Cuts the body back to its header, appends the new text and updates the length, at offset 20
    // for shape properties and 16 for the others.
    d.resize(h);
    d += text;
    StoreLE<std::uint32_t>(d, h - 4, static_cast<std::uint32_t>(text.size()));
    // The checksum ties the XML to the older line and area records of the same block, so it is
    // computed from their new values. They must have been visited before this record.
    if (sid == S::ShapeProps && LoadU16(d, 12) == 0 && (inFrame || seriesFormat)) {
      std::string input;
      if (latestLine_) {
        const std::string& l = *latestLine_;
        // Eight bytes for the line: palette index, style, width plus one, automatic flag, then the
        // colour. A hairline is stored as 0xFF and wraps to 0; a width of 0 becomes 1.
        input += {l[10], l[4], static_cast<char>(static_cast<unsigned char>(l[6]) + 1), static_cast<char>(l[8] & 1)};
        input += l.substr(0, 4);
      }
      // The area adds its two colours and the low byte of its pattern, but only if it is not
      // automatic.
      if (latestArea_ && !(static_cast<unsigned char>((*latestArea_)[10]) & 1)) input += latestArea_->substr(0, 9);
      StoreLE<std::uint32_t>(d, 16, XlsChartPainter::Crc(input));
    }
  }

  // Bodies as rewritten of the last line and area in the current block; emptied at each Begin.
  std::optional<std::string> latestLine_;
  std::optional<std::string> latestArea_;
  const std::vector<XlsRawRecord>& records_;
  const ChartPaint* paint_;
  const XlsChartPainter::Colors& colors_;
  const XlsChartPainter::SharedString& sst_;
  std::map<std::size_t, std::uint64_t> links_;
  LegendText legend_;
  bool pie_ = false;
  std::vector<Xls::XlsChartParser::XlsSeriesSlot> slots_;
  std::vector<Scope> stack_;
  int series_ = -1;
  int prev_ = -1;
  // Types of the last two source records, -1 before there are any; Begin turns them into Owner and
  // OwnerPrev.
  int prevPrev_ = -1;
  std::uint64_t lastTextLink_ = 0;
  bool legendExceptionSeen_ = false;
  std::vector<XlsRawRecord> out_;
};

bool Balanced(const std::vector<XlsRawRecord>& records) {
  long depth = 0;
  for (const auto& r : records) {
    if (r.Sid == Begin) ++depth;
    // Fails as soon as an End comes before its Begin: End, Begin has equal counts but is not
    // balanced.
    if (r.Sid == End && --depth < 0) return false;
  }
  return depth == 0;
}

int IndexOfChart(const std::vector<XlsRawRecord>& records, std::size_t from, std::size_t to) {
  return Xls::XlsChartLayout::IndexOfChartRecord(
      records, [](const XlsRawRecord& r) { return static_cast<int>(r.Sid); }, static_cast<int>(from),
      static_cast<int>(to));
}

bool IsChartBof(const XlsRawRecord& r) {
  return r.Sid == Xls::Sid::Bof && Xls::SubstreamTracker::BofTypeOf(r.Body) == Xls::BofType::Chart;
}

}  // namespace

// None means the chart should stay as it was: no CHART record, unbalanced blocks or a record that
// has grown too long.
std::optional<std::vector<XlsRawRecord>> XlsChartPainter::PaintChart(const std::vector<XlsRawRecord>& records,
                                                                     const ChartPaint* paint, const Colors& colors,
                                                                     const SharedString& sst) {
  if (IndexOfChart(records, 0, records.size()) < 0) return std::nullopt;
  std::vector<XlsRawRecord> out = ChartWalk(records, paint, colors, sst).Run();
  if (!Balanced(out)) return std::nullopt;
  // New XML can be longer than the old. Nothing here splits a record, so one over the limit
  // rejects the whole chart.
  for (const auto& r : out)
    if (r.Body.size() > Xls::MaxRecordBody) return std::nullopt;
  return out;
}

// `bof` must be the position of a BOF. Nested substreams are counted, so for BOF BOF EOF EOF the
// result from 0 is 3; -1 means the substream is not closed.
long XlsChartPainter::FindMatchingEof(const std::vector<XlsRawRecord>& records, std::size_t bof) {
  int count = 0;
  for (std::size_t i = bof; i < records.size(); ++i) {
    if (records[i].Sid == Xls::Sid::Bof) ++count;
    if (records[i].Sid == Xls::Sid::Eof) {
      if (count == 1) return static_cast<long>(i);
      --count;
    }
  }
  return -1;
}

// Changes the sheet in place and returns the numbers of the charts that could not be painted.
// Charts are numbered from 0 in sheet order, the same numbers by which `paints` is keyed; a chart
// sheet has only chart 0.
std::vector<int> XlsChartPainter::CleanAndPaint(std::vector<XlsRawRecord>& sheet, const ChartPaints* paints,
                                                const Colors& colors, const SharedString& sst,
                                                const ChartShapes& shapes) {
  std::vector<int> failed;
  if (sheet.empty()) return failed;
  auto paintOf = [&](int k) -> const ChartPaint* {
    // A null paint does not skip the chart: it is stripped of its colours without being marked.
    if (!paints) return nullptr;
    auto found = (*paints)->find(k);
    return found == (*paints)->end() ? nullptr : &found->second;
  };
  auto replace = [&](std::size_t from, std::size_t to, const ChartPaint* paint) {
    // Works on a copy, so a rejected chart leaves the sheet untouched.
    const std::vector<XlsRawRecord> range(sheet.begin() + static_cast<long>(from),
                                          sheet.begin() + static_cast<long>(to));
    auto painted = PaintChart(range, paint, colors, sst);
    if (!painted) return false;
    sheet.erase(sheet.begin() + static_cast<long>(from), sheet.begin() + static_cast<long>(to));
    sheet.insert(sheet.begin() + static_cast<long>(from), painted->begin(), painted->end());
    return true;
  };

  // The sheet itself is a chart, so there is no inner BOF to look for.
  if (IsChartBof(sheet.front())) {
    try {
      const int chart = IndexOfChart(sheet, 0, sheet.size());
      if (chart < 0) return {0};
      std::size_t end = static_cast<std::size_t>(chart);
      // The chart's own records end where the sheet's drawing and EOF begin.
      while (end < sheet.size() && sheet[end].Sid != Xls::Sid::Eof && sheet[end].Sid != Xls::Sid::Obj &&
             sheet[end].Sid != Xls::Sid::Continue && sheet[end].Sid != Xls::Sid::MsoDrawing &&
             sheet[end].Sid != Xls::Sid::Txo)
        ++end;
      if (!replace(static_cast<std::size_t>(chart), end, paintOf(0))) return {0};
    } catch (...) {
      Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.PaintChartSheet");
      return {0};
    }
    return failed;
  }

  int k = 0;
  // Starts at 1 because record 0 is the BOF of the sheet itself.
  for (std::size_t i = 1; i < sheet.size(); ++i) {
    if (!IsChartBof(sheet[i])) continue;
    long eof = FindMatchingEof(sheet, i);
    // Without an end it is unknown where the next chart would start, so the search stops here and
    // later charts are neither painted nor listed.
    if (eof < 0) {
      failed.push_back(k);
      break;
    }
    if (shapes) {
      try {
        // The callback edits a copy of the whole substream, from BOF to EOF. If it throws, the
        // failure is reported and the chart is still recoloured below, without being listed as
        // failed.
        std::vector<XlsRawRecord> chart(sheet.begin() + static_cast<long>(i), sheet.begin() + eof + 1);
        shapes(chart, k, paintOf(k));
        // Taken over only if the result is still one closed substream that ends with its last
        // record; otherwise the positions used below would be wrong.
        if (FindMatchingEof(chart, 0) == static_cast<long>(chart.size()) - 1) {
          sheet.erase(sheet.begin() + static_cast<long>(i), sheet.begin() + eof + 1);
          sheet.insert(sheet.begin() + static_cast<long>(i), chart.begin(), chart.end());
          // The callback may add or remove records: with i = 10 and 30 records the EOF is now at
          // 39.
          eof = static_cast<long>(i + chart.size()) - 1;
        }
      } catch (...) {
        Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.PaintChartObjects");
      }
    }
    std::size_t next = static_cast<std::size_t>(eof);
    try {
      // The range leaves out the BOF and EOF, which stay in the sheet as they are.
      const int chart = IndexOfChart(sheet, i + 1, static_cast<std::size_t>(eof));
      if (chart < 0) {
        failed.push_back(k);
      } else {
        // The EOF moves by the change in length. If it was at 50 and the sheet shrank from 200 to
        // 195 records, it is at 45; adding before subtracting keeps the unsigned sum from going
        // below zero.
        const std::size_t before = sheet.size();
        if (replace(static_cast<std::size_t>(chart), static_cast<std::size_t>(eof), paintOf(k)))
          next = static_cast<std::size_t>(eof) + sheet.size() - before;
        else
          failed.push_back(k);
      }
    } catch (...) {
      Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.PaintChart");
      failed.push_back(k);
    }
    // Continues behind this chart's EOF, so that substreams inside it are not taken for further
    // charts. The number goes up for failed charts too, or the later paints would be off by one.
    i = next;
    ++k;
  }
  return failed;
}

// Builds a LABEL body: the first six bytes (row, column, format) are the same in both records,
// then come the length, a flag and the characters. "Aé" gives length 2, flag 0 and the bytes 41
// E9; a single character above U+00FF makes the whole text two bytes each, with flag 1.
std::string XlsChartPainter::LabelBody(std::string_view labelSst, std::string_view utf8) {
  const std::u16string text = Core::Text::ToUtf16(utf8);
  const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
  std::string out(labelSst.substr(0, 6));
  // Counts UTF-16 units, so a character outside the basic plane counts as two.
  Formats::AppendLE<std::uint16_t>(out, static_cast<std::uint16_t>(text.size()));
  out += static_cast<char>(wide ? 1 : 0);
  for (char16_t c : text) {
    if (wide)
      Formats::AppendLE<std::uint16_t>(out, static_cast<std::uint16_t>(c));
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::uint32_t XlsChartPainter::Crc(std::string_view bytes) {
  // CRC-32/XFER: polynomial 0xAF, no reflection, no initial or final XOR. zlib's
  // crc32 is the reflected CRC-32 and gives another value.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t v = i << 24;
      // Puts one byte value through eight steps, highest bit first. For 1 the set bit reaches the
      // top after seven shifts and the eighth gives 0xAF, so the checksum of the single byte 01 is
      // 0xAF.
      for (int b = 0; b < 8; ++b) v = (v & 0x80000000u) ? (v << 1) ^ 0xAFu : v << 1;
      t[i] = v;
    }
    return t;
  }();
  // With a start value of 0, empty input gives 0, which is what a block without a remembered line
  // or area gets.
  std::uint32_t crc = 0;
  for (unsigned char byte : bytes) crc = table[(byte ^ (crc >> 24)) & 0xFF] ^ (crc << 8);
  return crc;
}

}  // namespace Ruvex::Excel
