#pragma once
// The application's look: Qt's Fusion style in its light palette with the
// brand colour as accent, the application style sheet (buttons, text boxes,
// segmented choices, cards, badges, editor cells and their state classes),
// and the East Asian font fallbacks of the display language. Applied once to
// the application; windows then take colours by brush key and looks by style
// class (StyleClass.h).

#include <QPalette>
#include <QString>
#include <string_view>

class QApplication;

namespace Ruvex::Gui {

class RuvexStyle {
 public:
  // Fusion, the light palette, the style sheet with the prose family of
  // `language`, and the application font with the language's CJK fallbacks.
  static void Apply(QApplication& app, std::string_view language);
  // Replaces the family list of "desc" texts (the "CjkProseFontFamily"
  // resource) and restyles every widget.
  static void SetProseFamily(QApplication& app, std::string_view language);

  // The families of "desc" texts as a style-sheet font-family list, for
  // windows whose own styles use the prose font.
  static QString ProseFamilyList();

  static QPalette Palette();
  // proseFamily: the families of "desc" texts, joined by ",".
  static QString StyleSheet(std::string_view proseFamily);
};

}  // namespace Ruvex::Gui
