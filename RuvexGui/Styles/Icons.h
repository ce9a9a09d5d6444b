#pragma once
// The icon shapes of the application: vector paths in a 24 by 24 box, filled
// (even-odd) with one brush by the view that shows them. Drawn through Qt SVG.

#include <QColor>
#include <QPixmap>
#include <array>
#include <string_view>

namespace Ruvex::Gui {

struct NamedIcon {
  std::string_view Key;
  std::string_view PathData;
};

class Icons {
 public:
  static const std::array<NamedIcon, 13>& All();
  // Throws std::out_of_range for an unknown key.
  static std::string_view PathData(std::string_view key);
  // The shape as an SVG document filled with `fill`.
  static QByteArray Svg(std::string_view key, const QColor& fill);
  // Square, `size` device-independent pixels, sharp on high-density screens.
  static QPixmap Pixmap(std::string_view key, const QColor& fill, int size, qreal devicePixelRatio = 1.0);
  // The same for a shape of one view only, given by its path data.
  static QByteArray SvgOfPath(std::string_view pathData, const QColor& fill);
  static QPixmap PixmapOfPath(std::string_view pathData, const QColor& fill, int size, qreal devicePixelRatio = 1.0);
};

}  // namespace Ruvex::Gui
