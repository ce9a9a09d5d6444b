/*
 * Shared constants for exact comparison, so that each namespace is spelled in one place.
 */
#pragma once
// Namespace names the painter writes or recognises.

#include <string>

namespace Ruvex::Excel::PaintNamespaces {

inline const std::string SpreadsheetMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// A workbook whose root element is in this namespace is refused by PackageRouting::Collect.
inline const std::string StrictSpreadsheetMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";
// Used for the id attributes inside parts that point to a relationship.
inline const std::string Relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The namespace of the relationships parts themselves, not of references to them.
inline const std::string PackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
inline const std::string ContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
inline const std::string SpreadsheetDrawing = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
inline const std::string DrawingMain = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline const std::string ChartDrawing = "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing";
inline const std::string ChartEx = "http://schemas.microsoft.com/office/drawing/2014/chartex";

}  // namespace Ruvex::Excel::PaintNamespaces
