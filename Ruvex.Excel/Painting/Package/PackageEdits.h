#pragma once
// The small edits of package plumbing that a painted copy needs: content
// types of parts it adds, the relationship to a styles part it had to
// create, relative relationship targets, and the attributes of copied entries.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Ruvex.Excel/Formats/XmlStreamWriter.h"

namespace Ruvex::Excel {

class PackageEdits {
 public:
  static constexpr std::string_view StylesRelationshipType =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
  static constexpr std::string_view StylesContentType =
      "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
  static constexpr std::string_view RelationshipsContentType =
      "application/vnd.openxmlformats-package.relationships+xml";

  // Overrides for (part name, content type), set or appended; with
  // `ensureRelsDefault`, the Default for the "rels" extension too.
  static void AddContentTypes(std::string_view input, Formats::XmlOutput& output,
                              const std::vector<std::pair<std::string, std::string>>& additions,
                              bool ensureRelsDefault);
  static void AddStylesRelationship(std::string_view input, Formats::XmlOutput& output, const std::string& workbookPart,
                                    const std::string& stylesPart);
  // The target by which part `from` refers to part `to` ("../drawings/drawing3.xml").
  static std::string RelativeTarget(std::string_view from, std::string_view to);
  // The source entry's external attributes, with a Unix mode added when it has none.
  static std::uint32_t CarriedAttributes(std::uint32_t sourceAttributes);
};

}  // namespace Ruvex::Excel
