#pragma once
// Namespace names of DrawingML drawings and charts, in their transitional form
// (Strict parts are rewritten to these when loaded).

#include <string_view>

namespace Ruvex::Excel::DrawingNamespaces {

inline constexpr std::string_view Xdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
inline constexpr std::string_view A = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view Cdr = "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing";
inline constexpr std::string_view C = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr std::string_view C15 = "http://schemas.microsoft.com/office/drawing/2012/chart";
inline constexpr std::string_view Cx = "http://schemas.microsoft.com/office/drawing/2014/chartex";
inline constexpr std::string_view Dgm = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
// The drawing part of a SmartArt graphic (Office 2008).
inline constexpr std::string_view Dsp = "http://schemas.microsoft.com/office/drawing/2008/diagram";
inline constexpr std::string_view R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view Mc = "http://schemas.openxmlformats.org/markup-compatibility/2006";

}  // namespace Ruvex::Excel::DrawingNamespaces
