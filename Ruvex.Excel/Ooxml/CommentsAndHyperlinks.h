#pragma once
// The comments of a package worksheet (from its comments part) and its
// hyperlinks (from the `hyperlink` elements met while its cells streamed),
// by cell position; and the expansion of a hyperlink range into the cells it
// reaches, which the legacy reader shares.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/Ooxml/PositionMap.h"
#include "Ruvex.Excel/Ooxml/SheetHyperlinks.h"
#include "Ruvex.Excel/Ooxml/WorksheetReader.h"

namespace Ruvex::Excel {

class CommentsReader {
 public:
  static PositionMap<std::string> ReadComments(const ZipArchive& archive, const std::string& sheetPart);
  // A file name of at least 8 characters starting "comments" and ending ".xml", any case.
  static bool IsCommentsPart(std::string_view path);
};

class HyperlinkExpansion {
 public:
  // A range larger than this reaches only its top-left cell and the cells
  // with content or a comment.
  static constexpr std::int64_t CellLimit = 10000;
  static void Expand(int rowA, int rowB, int columnA, int columnB, const CellTable& contents,
                     const PositionMap<std::string>& comments, const std::function<void(int, int)>& produce);
};

class HyperlinkReader {
 public:
  static SheetHyperlinks ReadHyperlinks(const ZipArchive& archive, const std::string& sheetPart,
                                        const std::vector<HyperlinkElement>& elements, const CellTable& contents,
                                        const PositionMap<std::string>& comments);
  static void ExpandHyperlinkRef(std::string_view ref, const std::string& sheetPart, const CellTable& contents,
                                 const PositionMap<std::string>& comments,
                                 const std::function<void(int, int)>& produce);
};

}  // namespace Ruvex::Excel
