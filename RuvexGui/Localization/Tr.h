#pragma once
// Texts of the text table for the views: Tr("Common.Ok") is the key's text in
// the current display language (else the Japanese text, else the key), looked
// up once when the view is built. A window built before a language change
// keeps its texts until it is built again.

#include <QString>
#include <string_view>

namespace Ruvex::Gui {

QString Tr(std::string_view key);
QString ToQString(std::string_view text);
std::string ToStdString(const QString& text);

}  // namespace Ruvex::Gui
