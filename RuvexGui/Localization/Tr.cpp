/*
 * Converts UTF-8 text to QString and back, passing explicit lengths so that views without a
 * terminating zero work too.
 */
#include "RuvexGui/Localization/Tr.h"

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Gui {

QString Tr(std::string_view key) { return ToQString(Localization::Loc::Get(key)); }

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string ToStdString(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace Ruvex::Gui
