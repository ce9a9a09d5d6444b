/*
 * Works out for each cell format of a workbook's styles part whether its font is struck through.
 * Fonts are read first, then the style formats, then the cell formats, because each cell format
 * refers to the earlier lists by position. The resulting flags stand in the order of the cell
 * formats.
 */
#include "Ruvex.Excel/Ooxml/PackageStyles.h"

#include "Ruvex.Core/Common/IntegerText.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Ooxml/RichText.h"

namespace Ruvex::Excel {

namespace {

// The fallback serves only a missing attribute; one that is present but not a number throws. The
// part is noted here because these calls run after LoadXml, outside its marking.
int IndexOr(const Formats::XmlElement& e, const char* name, int fallback, const std::string& part) {
  const std::string* text = e.Attr(name);
  if (!text) return fallback;
  std::optional<std::int32_t> value = Core::Common::ParseInt32(*text);
  if (!value) {
    Formats::InvalidDataException failure(std::string("the ") + name + " \"" + *text + "\" is not a number");
    failure.NotePart(part);
    throw failure;
  }
  return *value;
}

}  // namespace

std::vector<bool> PackageStyles::ReadCellXfStrikes(const ZipArchive& archive, const std::string& workbookPart,
                                                   bool& unreadable) {
  unreadable = false;
  const std::string part = OoxmlParts::FindPartByRelType(archive, workbookPart, "styles").value_or("xl/styles.xml");
  std::unique_ptr<Formats::XmlElement> root;
  try {
    root = OoxmlParts::LoadXml(archive, part);
  } catch (const Formats::XmlParseException&) {
    // Broken XML is reported through the flag, while a missing part returns the same empty list
    // with the flag false.
    unreadable = true;
    return {};
  }
  if (!root) return {};
  std::vector<bool> fontStrikes;
  for (const auto* fonts : root->Children("fonts")) {
    for (const auto* font : fonts->Children("font")) fontStrikes.push_back(RichTextReader::HasStrike(*font));
  }
  std::vector<int> styleFonts;
  for (const auto* xfs : root->Children("cellStyleXfs")) {
    for (const auto* xf : xfs->Children("xf")) styleFonts.push_back(IndexOr(*xf, "fontId", 0, part));
  }
  std::vector<bool> flags;
  for (const auto* xfs : root->Children("cellXfs")) {
    for (const auto* xf : xfs->Children("xf")) {
      int font = IndexOr(*xf, "fontId", 0, part);
      const std::string* applyFont = xf->Attr("applyFont");
      // With applyFont off, the font comes from the style format: fontId 2, xfId 1 and style fonts
      // {0, 3} give font 3. A missing or out-of-range xfId leaves the format's own font.
      if (applyFont && (*applyFont == "0" || *applyFont == "false")) {
        int style = IndexOr(*xf, "xfId", -1, part);
        if (style >= 0 && style < static_cast<int>(styleFonts.size()))
          font = styleFonts[static_cast<std::size_t>(style)];
      }
      // A font index out of range counts as not struck, and a flag is still added so that later
      // positions do not shift.
      flags.push_back(font >= 0 && font < static_cast<int>(fontStrikes.size()) &&
                      fontStrikes[static_cast<std::size_t>(font)]);
    }
  }
  return flags;
}

}  // namespace Ruvex::Excel
