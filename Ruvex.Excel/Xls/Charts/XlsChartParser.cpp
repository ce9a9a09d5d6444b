/*
 * Reads the records of one chart into its title, axis titles and series with their formulas and
 * point labels. Parse builds a ChartWalk, whose constructor makes two passes over the whole list,
 * for the cached values and for the order of the series, because both may depend on records that
 * come later. Run then steps through the records once more, following BEGIN and END to know
 * whether a text or reference belongs to a series or to a text block. Series puts the three
 * results together, so it is called after Run.
 */
#include "Ruvex.Excel/Xls/Charts/XlsChartParser.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>

#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Ooxml/ChartNormalForm.h"
#include "Ruvex.Excel/Xls/Charts/XlsChartLayout.h"
#include "Ruvex.Excel/Xls/Records/BiffFragments.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel::Xls {

using Core::Model::ChartDataLabel;
using Core::Model::ChartSeries;
using Formats::LoadU16;

namespace {

// As a point number this means the series as a whole, not one of its points.
constexpr int kWholeSeries = 0xFFFF;
constexpr std::string_view kCellRange = "[CELLRANGE]";

// Narrow characters are stored one byte each, as Latin-1. Both branches return UTF-8.
std::string DecodeChars(std::string_view bytes, bool wide) {
  if (wide) return Utf16LeToUtf8(bytes);
  std::string out;
  AppendLatin1(out, bytes);
  return out;
}

// The body must have at least 4 bytes: the character count is at 2, the width flag at 3 and the
// text from 4. A count larger than the data is cut to what is there, so 5 wide characters in a
// body of 10 bytes give 6 bytes, or 3 characters.
std::string ReadSeriesText(std::string_view body) {
  const bool wide = (static_cast<unsigned char>(body[3]) & 0x01) != 0;
  std::size_t n = static_cast<unsigned char>(body[2]) * (wide ? 2u : 1u);
  if (body.size() < n + 4) n = body.size() - 4;
  return DecodeChars(body.substr(4, n), wide);
}

// Needs at least 9 bytes, which the caller checks; otherwise the subtraction below would wrap
// around. The text is returned quoted, ready to stand in a literal list.
std::string ReadLabel(std::string_view body) {
  const bool wide = (static_cast<unsigned char>(body[8]) & 0x01) != 0;
  const std::size_t n = std::min<std::size_t>(LoadU16(body, 6) * (wide ? 2u : 1u), body.size() - 9);
  return ChartNormalForm::QuoteLiteral(DecodeChars(body.substr(9, n), wide));
}

double LoadF64(std::string_view b, std::size_t at) {
  const std::uint64_t bits = Formats::LoadU64(b, at);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// (cache type, series index) → point index → text.
using ValueCache = std::map<std::pair<int, int>, std::map<int, std::string>>;

// Collects the values saved with the chart. A SIINDEX record sets the cache type for the cells
// after it, and cells before the first one are ignored. The row word of a cell is the point and
// the column word the series; a repeated point keeps the last value.
ValueCache ReadValueCache(const std::vector<XlsChartRecord>& records) {
  ValueCache cache;
  int type = -1;
  for (const XlsChartRecord& r : records) {
    const std::string_view b = r.Data;
    if (r.Sid == ChartSid::SiIndex && b.size() >= 2) type = LoadU16(b, 0);
    if (type == -1 || b.size() < 6) continue;
    std::optional<std::string> text;
    if (r.Sid == Sid::Number && b.size() >= 14) {
      text = ChartNormalForm::FormatNumber(LoadF64(b, 6));
    } else if (r.Sid == Sid::Label && b.size() > 8) {
      text = ReadLabel(b);
    }
    if (text) cache[{type, LoadU16(b, 2)}][LoadU16(b, 0)] = std::move(*text);
  }
  return cache;
}

struct SeriesBuilder {
  int Index = 0;
  bool Auxiliary = false;
  std::optional<std::string> Name, Values, Categories;
  // Values or categories that are the cached literal list: built once at the
  // end, so that repeated AI records cannot rebuild a long list again and again.
  bool ValuesLiteral = false, CategoriesLiteral = false;
  std::vector<ChartDataLabel> Labels;

  // Joins the cached texts in point order, as the map is sorted: points 0 and 1 with the texts 5
  // and 7 give {5,7}. Without cached points there is no text at all, not an empty pair of braces.
  std::optional<std::string> Literal(const ValueCache& cache, int id) const {
    auto it = cache.find({id, Index});
    if (it == cache.end() || it->second.empty()) return std::nullopt;
    std::string out = "{";
    bool first = true;
    for (const auto& [point, text] : it->second) {
      if (!first) out += ',';
      first = false;
      out += text;
    }
    return out + "}";
  }

  // Takes one reference of the series: id 0 is the name, 1 the values, 2 the categories. For
  // values and categories the last record wins, and one of type 1 without a formula marks them to
  // be taken from the cache.
  void SetFromAi(int id, int type, const std::optional<std::string>& formula) {
    if (id == 0) {
      if (formula) Name = formula;  // a name by reference replaces a literal one
    } else if (id == 1 || id == 2) {
      (id == 1 ? Values : Categories) = formula;
      (id == 1 ? ValuesLiteral : CategoriesLiteral) = !formula && type == 1;
    }
  }

  std::optional<std::string> ValuesText(const ValueCache& cache) const {
    return ValuesLiteral ? Literal(cache, 1) : Values;
  }
  std::optional<std::string> CategoriesText(const ValueCache& cache) const {
    return CategoriesLiteral ? Literal(cache, 2) : Categories;
  }
};

// A text block while it is open. Its purpose is known only from its OBJECTLINK record, so nothing
// is decided until the block closes; a link type left at 0 means the text is dropped.
struct TextBuilder {
  std::optional<std::string> Formula, Literal;
  int LinkType = 0;
  int SeriesIndex = 0;
  int Point = kWholeSeries;
};

// Keeps references to the records and to the formula function, so both must outlive it.
class ChartWalk {
 public:
  ChartWalk(const std::vector<XlsChartRecord>& records, const XlsChartParser::FormulaText& formulaText)
      : records_(records), formulaText_(formulaText), cache_(ReadValueCache(records)) {
    std::vector<XlsChartParser::RawRecord> raw;
    raw.reserve(records.size());
    for (const XlsChartRecord& r : records) raw.emplace_back(r.Sid, r.Data);
    slots_ = XlsChartParser::ClassifySeries(raw);
  }

  void Run() {
    for (const XlsChartRecord& r : records_) {
      Step(r.Sid, r.Data);
      // Set after the step, so that a BEGIN sees which record opened its block.
      previous_ = r.Sid;
    }
  }

  std::optional<std::string> Title;
  std::vector<std::string> AxisTitles;

  // Leaves out auxiliary series and sorts the rest by the place ClassifySeries gave them, which
  // can differ from record order. The pointers into builders_ hold because nothing is added to it
  // here.
  std::vector<ChartSeries> Series() const {
    struct Placed {
      int Index;
      const SeriesBuilder* Builder;
      std::optional<int> Number;
    };
    std::vector<Placed> placed;
    for (const SeriesBuilder& b : builders_) {
      XlsChartParser::XlsSeriesSlot slot{b.Index, -1, std::nullopt};
      if (b.Index < static_cast<int>(slots_.size())) slot = slots_[static_cast<std::size_t>(b.Index)];
      if (slot.IsAuxiliary()) continue;
      placed.push_back({slot.Index, &b, slot.Number});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.Index < b.Index; });
    std::vector<ChartSeries> out;
    for (const Placed& p : placed) {
      std::vector<ChartDataLabel> labels = p.Builder->Labels;
      // The sort is stable, so labels for the same point stay in the order their blocks closed.
      std::stable_sort(labels.begin(), labels.end(),
                       [](const ChartDataLabel& a, const ChartDataLabel& b) { return a.Point < b.Point; });
      out.push_back(ChartSeries{p.Builder->Name, p.Builder->ValuesText(cache_), p.Builder->CategoriesText(cache_),
                                std::move(labels), std::nullopt, p.Number});
    }
    return out;
  }

 private:
  bool Skipping() const noexcept { return skipDepth_ >= 0; }

  void Step(int sid, std::string_view b) {
    switch (sid) {
      case ChartSid::Series: {
        SeriesBuilder s;
        // Counts SERIES records exactly as ClassifySeries does, which is why this index also finds
        // the matching slot.
        s.Index = static_cast<int>(builders_.size());
        s.Auxiliary =
            s.Index < static_cast<int>(slots_.size()) && slots_[static_cast<std::size_t>(s.Index)].IsAuxiliary();
        builders_.push_back(std::move(s));
        series_ = static_cast<int>(builders_.size()) - 1;
        break;
      }
      case ChartSid::SeriesText:
        // Inside a text block the first literal is kept. In a series the text is a name only when
        // the last AI record was a literal one with id 0; captions that follow the values or
        // categories are passed over.
        if (b.size() > 3 && !Skipping()) {
          std::string text = ReadSeriesText(b);
          if (text_) {
            if (!text_->Literal) text_->Literal = std::move(text);
          } else if (series_ >= 0 && !builders_[static_cast<std::size_t>(series_)].Name && lastLiteralAi_ == 0) {
            builders_[static_cast<std::size_t>(series_)].Name = std::move(text);
          }
        }
        break;
      case ChartSid::Text:
        if (text_ || series_ >= 0) {
          // A label inside the series definition: its block is skipped.
          if (series_ >= 0 && !Skipping()) pendingSkip_ = true;
        } else {
          text_ = TextBuilder{};
        }
        break;
      case ChartSid::ObjectLink:
        if (text_ && b.size() >= 2) {
          text_->LinkType = LoadU16(b, 0);
          if (b.size() >= 6) {
            text_->SeriesIndex = LoadU16(b, 2);
            text_->Point = LoadU16(b, 4);
          }
        }
        break;
      case ChartSid::Begin: {
        // The stack size after the push is the depth of the new block. It is stored for the block
        // that matters and compared again at END.
        stack_.push_back(previous_);
        const int k = static_cast<int>(stack_.size());
        if (pendingSkip_) {
          // While this depth is set, texts and references are ignored, but BEGIN and END are still
          // counted so that the matching END can be found.
          skipDepth_ = k;
          pendingSkip_ = false;
        } else if (previous_ == ChartSid::Series && series_ >= 0) {
          seriesDepth_ = k;
        } else if (previous_ == ChartSid::Text && text_ && textDepth_ < 0) {
          textDepth_ = k;
        }
        break;
      }
      case ChartSid::End: {
        // Taken before the pop, so it is the depth of the block being closed. A stray END on an
        // empty stack gives 0, which matches no stored depth, as these start at 1.
        const int k = static_cast<int>(stack_.size());
        if (k == textDepth_ && text_) {
          CloseText(*text_);
          text_.reset();
          textDepth_ = -1;
        }
        if (k == seriesDepth_) {
          series_ = -1;
          seriesDepth_ = -1;
        }
        if (k == skipDepth_) skipDepth_ = -1;
        if (!stack_.empty()) stack_.pop_back();
        break;
      }
      case ChartSid::Ai:
        if (b.size() >= 8 && !Skipping()) OnAi(b);
        break;
      default:
        break;
    }
  }

  // Byte 0 is the id, byte 1 the type, the word at 6 the token size, and the tokens start at 8.
  // Only type 2 with complete tokens gives a formula: 7 token bytes need a body of 15.
  void OnAi(std::string_view b) {
    const int id = static_cast<unsigned char>(b[0]);
    const int type = static_cast<unsigned char>(b[1]);
    const std::size_t cce = LoadU16(b, 6);
    std::optional<std::string> formula;
    if (type == 2 && cce > 0 && b.size() >= cce + 8) formula = "=" + formulaText_(PtgDecoder::Decode(b.substr(8, cce)));
    if (text_) {
      // A text block takes the first formula with id 0; an AI record without one leaves the place
      // open for the next.
      if (!text_->Formula) text_->Formula = id == 0 ? formula : std::nullopt;
    } else if (series_ >= 0) {
      builders_[static_cast<std::size_t>(series_)].SetFromAi(id, type, formula);
    }
    // Any AI record that is not literal resets this, so a text after a reference is not taken for
    // the name of the series.
    lastLiteralAi_ = type == 1 ? id : -1;
  }

  // Files a finished text by its link type: 1 is the chart title, where the first one wins, 4 a
  // data label, and the axis types are added in record order. A formula takes precedence over a
  // literal text.
  void CloseText(const TextBuilder& t) {
    std::optional<std::string> text = t.Formula ? t.Formula : ChartNormalForm::Normalize(t.Literal);
    if (!text) return;
    if (t.LinkType == 1) {
      if (!Title) Title = std::move(text);
    } else if (XlsChartLayout::IsAxisTitleLink(t.LinkType)) {
      AxisTitles.push_back(std::move(*text));
    } else if (t.LinkType == 4) {
      // Only labels of single points are kept, and only for a series already read. The bare cell
      // range placeholder says nothing about the label's text, so it is left out.
      if (t.Point != kWholeSeries && t.SeriesIndex < static_cast<int>(builders_.size()) && *text != kCellRange) {
        builders_[static_cast<std::size_t>(t.SeriesIndex)].Labels.push_back({t.Point, std::move(*text)});
      }
    }
  }

  const std::vector<XlsChartRecord>& records_;
  const XlsChartParser::FormulaText& formulaText_;
  ValueCache cache_;
  std::vector<XlsChartParser::XlsSeriesSlot> slots_;
  std::vector<SeriesBuilder> builders_;
  int series_ = -1;
  std::optional<TextBuilder> text_;
  std::vector<int> stack_;
  int seriesDepth_ = -1, textDepth_ = -1, skipDepth_ = -1;
  bool pendingSkip_ = false;
  int lastLiteralAi_ = -1;
  int previous_ = -1;
};

}  // namespace

std::string XlsChartParser::XlsSeriesSlot::ToString() const {
  return "Index = " + std::to_string(Index) + ", Parent = " + std::to_string(Parent) +
         ", Number = " + (Number ? std::to_string(*Number) : std::string()) +
         ", IsAuxiliary = " + (IsAuxiliary() ? "True" : "False");
}

// Gives every SERIES record a slot, in record order. A series with a SERPARENT record in its block
// is auxiliary and gets only its parent; the others are placed by the number in their DATAFORMAT
// record. Here d is the current depth and s the depth of the open series block, or -1 outside one.
std::vector<XlsChartParser::XlsSeriesSlot> XlsChartParser::ClassifySeries(const std::vector<RawRecord>& records) {
  std::vector<std::optional<int>> parents, numbers;
  int d = 0, s = -1;
  bool previousSeries = false;
  for (const auto& [sid, b] : records) {
    switch (sid) {
      case ChartSid::Series:
        parents.emplace_back();
        numbers.emplace_back();
        break;
      case ChartSid::DataFormat:
        // Only a format for the whole series, directly in the series block, carries the number,
        // and the first one counts. Formats of single points or in nested blocks are passed over.
        if (s >= 0 && d == s && !numbers.empty() && !numbers.back() && b.size() >= 6 && LoadU16(b, 0) == kWholeSeries)
          numbers.back() = LoadU16(b, 4);
        break;
      case ChartSid::Begin:
        ++d;
        if (previousSeries) s = d;
        break;
      case ChartSid::End:
        if (d == s) s = -1;
        --d;
        break;
      case ChartSid::SerParent:
        // A record too short to name its parent still makes the series auxiliary: 0 stands for no
        // parent.
        if (s >= 0 && d == s && !parents.empty()) parents.back() = b.size() >= 2 ? LoadU16(b, 0) : 0;
        break;
      default:
        break;
    }
    previousSeries = sid == ChartSid::Series;
  }
  std::vector<std::size_t> real;
  for (std::size_t i = 0; i < parents.size(); ++i) {
    if (!parents[i]) real.push_back(i);
  }
  // Series without a number go last, and ties keep record order. The numbers 2, none and 0 put the
  // third series first, then the first, then the second.
  std::stable_sort(real.begin(), real.end(), [&](std::size_t a, std::size_t b) {
    return numbers[a].value_or(std::numeric_limits<int>::max()) < numbers[b].value_or(std::numeric_limits<int>::max());
  });
  // Entries of auxiliary series stay at -1, so a parent that is itself auxiliary comes out as no
  // parent.
  std::vector<int> position(parents.size(), -1);
  for (std::size_t p = 0; p < real.size(); ++p) position[real[p]] = static_cast<int>(p);
  std::vector<XlsSeriesSlot> slots;
  slots.reserve(parents.size());
  for (std::size_t i = 0; i < parents.size(); ++i) {
    if (!parents[i]) {
      slots.push_back({position[i], -1, numbers[i]});
      continue;
    }
    // Parents are counted from 1 in record order: 1 means the first SERIES record, and 0 becomes
    // -1 and fails the range test. The result is the parent's sorted place, not its record index.
    const long long target = static_cast<long long>(*parents[i]) - 1;
    int parent = -1;
    if (target >= 0 && target < static_cast<long long>(parents.size()))
      parent = position[static_cast<std::size_t>(target)];
    slots.push_back({-1, parent, std::nullopt});
  }
  return slots;
}

Core::Model::SheetChart XlsChartParser::Parse(const std::vector<XlsChartRecord>& records, const ChartPlace& place,
                                              const FormulaText& formulaText,
                                              std::vector<Core::Model::SheetObject> shapes) {
  // Checked up front, so a missing formula function fails for every chart and not just for those
  // that hold a reference.
  if (!formulaText) throw std::invalid_argument("formulaText");
  ChartWalk walk(records, formulaText);
  walk.Run();
  return Core::Model::SheetChart(place.AnchorRow, place.AnchorColumn, place.Name, walk.Title, walk.AxisTitles,
                                 walk.Series(), std::move(shapes));
}

}  // namespace Ruvex::Excel::Xls
