#pragma once
// Style classes on widgets ("primary", "card", "invalid", ...): the style
// sheet selects them through the dynamic property "styleClass", a
// space-separated list. Switching a class on or off restyles the widget at
// once. The few looks a style sheet cannot draw (the card's shadow, the
// faded "blocked" row, the chosen segment's shadow, a disabled segment) are
// added here as graphics effects.

#include <QWidget>
#include <string_view>

namespace Ruvex::Gui {

class StyleClass {
 public:
  static constexpr const char* Property = "styleClass";

  static bool Has(const QWidget* widget, std::string_view name);
  static void Set(QWidget* widget, std::string_view name, bool on = true);
  static void Add(QWidget* widget, std::string_view name) { Set(widget, name, true); }
  static void Remove(QWidget* widget, std::string_view name) { Set(widget, name, false); }

  // Re-reads the style sheet for the widget and its effects after a change.
  static void Restyle(QWidget* widget);
};

}  // namespace Ruvex::Gui
