/*
 * Holds the colour table and looks colours up in it by key. Hex scans All in order, HexText turns
 * its result into a QString, and Color parses that, so an unknown key throws from all three.
 */
#include "RuvexGui/Styles/Brushes.h"

#include <stdexcept>
#include <string>

namespace Ruvex::Gui {

const std::array<NamedBrush, 26>& Brushes::All() {
  // The count is repeated in the header and must move with the table: too many entries fail to
  // compile, too few leave blank ones at the end.
  static constexpr std::array<NamedBrush, 26> brushes{{
      {"BrandBrush", "#217346"},           {"BrandHoverBrush", "#1A5C38"},
      {"BrandPressedBrush", "#154D2F"},    {"BrandTextBrush", "#1A5C38"},
      {"WindowGroundBrush", "#F6F7F6"},    {"CardBrush", "#FFFFFF"},
      {"CardBorderBrush", "#E3E6E4"},      {"HairlineBrush", "#ECEEEC"},
      {"FieldBorderBrush", "#D4D9D5"},     {"GhostHoverBrush", "#F0F3F1"},
      {"GhostPressedBrush", "#E6EBE7"},    {"InkBrush", "#1A1F1C"},
      {"InkMutedBrush", "#6B7A70"},        {"InkDisabledBrush", "#B3BAB5"},
      {"ConsoleGroundBrush", "#FBFCFB"},   {"SegmentGroundBrush", "#ECEEEC"},
      {"DangerBrush", "#B8433E"},          {"DangerBorderBrush", "#E0C2C1"},
      {"DangerHoverBrush", "#FBF1F1"},     {"WarnBrush", "#B26B00"},
      {"MatchedBrush", "#E3F3EA"},         {"RedundantBrush", "#FBEFE2"},
      {"PrimaryDisabledBrush", "#C3CBC6"}, {"IconFolderBrush", "#DCA53E"},
      {"IconFileBrush", "#2E7D51"},        {"IconSheetBrush", "#C9D2CC"},
  }};
  return brushes;
}

// The returned view points into a string literal of the table and so stays valid for the whole
// run.
std::string_view Brushes::Hex(std::string_view key) {
  for (const auto& brush : All())
    if (brush.Key == key) return brush.Hex;
  throw std::out_of_range("unknown brush: " + std::string(key));
}

QString Brushes::HexText(std::string_view key) {
  const auto hex = Hex(key);
  return QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size()));
}

// "BrandBrush" gives "#217346", which QColor reads as red 33, green 115, blue 70.
QColor Brushes::Color(std::string_view key) { return QColor(HexText(key)); }

}  // namespace Ruvex::Gui
