/*
 * Gives each distinct cell format an index into the cellXfs list and collects the XML fragments
 * that the styles part is later built from. Index looks a format up by identity, then by
 * description, and only then builds a new xf entry from its font, fill, border and number format.
 * The lists only grow at the end, so position plus base remains valid as an index.
 */
#include "Ruvex.Excel/Report/ReportStyleRegistry.h"

namespace Ruvex::Excel::Report {

ReportStyleRegistry::ReportStyleRegistry(std::int32_t fontBase, std::int32_t fillBase, std::int32_t borderBase,
                                         std::int32_t cellFormatBase, std::int32_t numFmtBase)
    : fontBase_(fontBase),
      fillBase_(fillBase),
      borderBase_(borderBase),
      cellFormatBase_(cellFormatBase),
      numFmtBase_(numFmtBase) {}

// A linear search, run only when Index meets a new format, so its cost follows the number of
// distinct formats and not of cells.
std::int32_t ReportStyleRegistry::IndexOf(std::vector<std::string>& list, std::string_view text) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == text) return static_cast<std::int32_t>(i);
  }
  list.emplace_back(text);
  return static_cast<std::int32_t>(list.size() - 1);
}

std::int32_t ReportStyleRegistry::NumFmtId(std::string_view code) {
  if (code == "@") return 49;
  return numFmtBase_ + IndexOf(numFmtCodes_, code);
}

std::int32_t ReportStyleRegistry::Index(const CellFormat& format) {
  if (const auto it = indexByIdentity_.find(format.Identity()); it != indexByIdentity_.end()) return it->second;
  const std::string& key = format.Describe();
  if (const auto it = indexByDescription_.find(key); it != indexByDescription_.end()) {
    // Remembers this identity too, so the next lookup skips the description.
    indexByIdentity_.emplace(format.Identity(), it->second);
    return it->second;
  }

  const std::int32_t font = fontBase_ + IndexOf(fonts_, format.FontXml());
  const std::string fill = format.FillXml();
  // No fill means id 0, the first of the fixed entries; the same holds for the border and the
  // number format below. Id 0 also leaves out the matching apply attribute.
  const std::int32_t fillId = fill.empty() ? 0 : fillBase_ + IndexOf(fills_, fill);
  const std::string border = format.BorderXml();
  const std::int32_t borderId = border.empty() ? 0 : borderBase_ + IndexOf(borders_, border);
  const std::int32_t numFmt = format.NumFmt() ? NumFmtId(*format.NumFmt()) : 0;

  std::string xf = "<xf numFmtId=\"" + std::to_string(numFmt) + "\" fontId=\"" + std::to_string(font) + "\" fillId=\"" +
                   std::to_string(fillId) + "\" borderId=\"" + std::to_string(borderId) + "\" xfId=\"0\"";
  if (numFmt != 0) xf += " applyNumberFormat=\"1\"";
  xf += " applyFont=\"1\"";
  if (fillId != 0) xf += " applyFill=\"1\"";
  if (borderId != 0) xf += " applyBorder=\"1\"";
  xf += " applyAlignment=\"1\">" + format.AlignmentXml() + "</xf>";
  cellFormats_.push_back(std::move(xf));

  // The entry was just added, so with a base of 1 the third format gets 1 + 2 = 3.
  const auto index = cellFormatBase_ + static_cast<std::int32_t>(cellFormats_.size() - 1);
  indexByDescription_.emplace(key, index);
  indexByIdentity_.emplace(format.Identity(), index);
  return index;
}

// Pairs each code with the id that NumFmtId gave it: base plus position.
std::vector<std::pair<std::int32_t, std::string>> ReportStyleRegistry::NumFmts() const {
  std::vector<std::pair<std::int32_t, std::string>> out;
  out.reserve(numFmtCodes_.size());
  for (std::size_t p = 0; p < numFmtCodes_.size(); ++p) {
    out.emplace_back(numFmtBase_ + static_cast<std::int32_t>(p), numFmtCodes_[p]);
  }
  return out;
}

}  // namespace Ruvex::Excel::Report
