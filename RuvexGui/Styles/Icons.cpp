/*
 * Turns icon path data into SVG documents and pixmaps of a chosen colour. Svg and Pixmap look the
 * path up by key and pass it to SvgOfPath and PixmapOfPath, which also accept a path from outside
 * the table. PixmapOfPath renders the document that SvgOfPath builds, so both outputs share one
 * shape and fill rule. Nothing is cached: each call builds its result anew.
 */
#include "RuvexGui/Styles/Icons.h"

#include <QPainter>
#include <QSvgRenderer>
#include <stdexcept>
#include <string>

namespace Ruvex::Gui {

namespace {

// The close mark and the cross are one shape.
constexpr std::string_view kCross =
    "M6.4,7.8 L7.8,6.4 L12,10.6 L16.2,6.4 L17.6,7.8 L13.4,12 L17.6,16.2 L16.2,17.6 L12,13.4 L7.8,17.6 L6.4,16.2 "
    "L10.6,12 Z";

}  // namespace

const std::array<NamedIcon, 13>& Icons::All() {
  // Subpaths inside an outline become holes under the even-odd rule: IconSheet is one large square
  // with four smaller ones cut out of it. A new entry needs the count raised here and in the
  // header.
  static constexpr std::array<NamedIcon, 13> icons{{
      {"IconFolder",
       "M3,6.5 A1.5,1.5 0 0,1 4.5,5 H9.6 L11.6,7 H19.5 A1.5,1.5 0 0,1 21,8.5 V17.5 A1.5,1.5 0 0,1 19.5,19 H4.5 "
       "A1.5,1.5 0 0,1 3,17.5 Z"},
      {"IconFile",
       "M6.5,2.5 H13.5 L19,8 V20 A1.5,1.5 0 0,1 17.5,21.5 H6.5 A1.5,1.5 0 0,1 5,20 V4 A1.5,1.5 0 0,1 6.5,2.5 Z "
       "M13.5,3.9 V8 H17.6 Z"},
      {"IconChartSheet",
       "M3,3 H21 V21 H3 Z M5,5 V19 H19 V5 Z M7,12 H9.5 V17 H7 Z M10.75,8 H13.25 V17 H10.75 Z M14.5,10 H17 V17 H14.5 Z"},
      {"IconSheet", "M3,3 H21 V21 H3 Z M5,5 V11 H11 V5 Z M13,5 V11 H19 V5 Z M5,13 V19 H11 V13 Z M13,13 V19 H19 V13 Z"},
      {"IconLock",
       "M5,10.5 H19 V21 H5 Z M11,14 H13 V17.5 H11 Z M7.5,10.5 V7.5 A4.5,4.5 0 0,1 16.5,7.5 V10.5 H14.5 V7.5 "
       "A2.5,2.5 0 0,0 9.5,7.5 V10.5 Z"},
      {"IconLockOpen",
       "M5,10.5 H19 V21 H5 Z M11,14 H13 V17.5 H11 Z M7.5,10.5 V5 A4.5,4.5 0 0,1 16.5,5 V6.5 H14.5 V5 "
       "A2.5,2.5 0 0,0 9.5,5 V10.5 Z"},
      {"IconPencil",
       "M4,16.9 L14.6,6.3 L17.7,9.4 L7.1,20 H4 Z M15.8,5.1 L17.4,3.5 A1,1 0 0,1 18.8,3.5 L20.5,5.2 A1,1 0 0,1 20.5,6.6 "
       "L18.9,8.2 Z"},
      {"IconClose", kCross},
      {"IconCheck", "M4.2,12.6 L6.0,10.8 L10.0,14.8 L18.0,6.8 L19.8,8.6 L10.0,18.4 Z"},
      {"IconCross", kCross},
      {"IconDash", "M5,10.8 H19 V13.2 H5 Z"},
      {"IconExternal",
       "M5,5 H11 V7 H7 V17 H17 V13 H19 V19 H5 Z M13,5 H19 V11 H17 V8.4 L11.7,13.7 L10.3,12.3 L15.6,7 H13 Z"},
      {"IconInfo",
       "M12,2.5 A9.5,9.5 0 1,0 12,21.5 A9.5,9.5 0 1,0 12,2.5 Z M12,6.6 A1.35,1.35 0 1,0 12,9.3 A1.35,1.35 0 1,0 12,6.6 "
       "Z M10.75,10.6 H13.25 V16.6 H10.75 Z"},
  }};
  return icons;
}

std::string_view Icons::PathData(std::string_view key) {
  for (const auto& icon : All())
    if (icon.Key == key) return icon.PathData;
  throw std::out_of_range("unknown icon: " + std::string(key));
}

QByteArray Icons::Svg(std::string_view key, const QColor& fill) { return SvgOfPath(PathData(key), fill); }

QPixmap Icons::Pixmap(std::string_view key, const QColor& fill, int size, qreal devicePixelRatio) {
  return PixmapOfPath(PathData(key), fill, size, devicePixelRatio);
}

// The path is copied in as it stands, so it must be plain path data in the 24 by 24 box.
QByteArray Icons::SvgOfPath(std::string_view path, const QColor& fill) {
  QByteArray svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path fill-rule=\"evenodd\" fill=\"";
  // HexRgb leaves the alpha out, so it follows as fill-opacity: an alpha of 128 is written as
  // about 0.502.
  svg += fill.name(QColor::HexRgb).toLatin1();
  svg += "\" fill-opacity=\"" + QByteArray::number(fill.alphaF()) + "\" d=\"";
  svg += QByteArray(path.data(), static_cast<qsizetype>(path.size()));
  svg += "\"/></svg>";
  return svg;
}

QPixmap Icons::PixmapOfPath(std::string_view path, const QColor& fill, int size, qreal devicePixelRatio) {
  // Physical pixels, rounded to the nearest: size 15 at a ratio of 1.25 is 18.75 and gives 19.
  const int pixels = qRound(size * devicePixelRatio);
  QPixmap pixmap(pixels, pixels);
  // A new pixmap's content is undefined; without this the area around the shape would not be
  // reliably transparent.
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(SvgOfPath(path, fill));
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, pixels, pixels));
  painter.end();
  // Set after painting, so that the painter above works in physical pixels. Set earlier, it would
  // scale the drawing a second time.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

}  // namespace Ruvex::Gui
