#pragma once
// A panel that shows a multi-line text in which lines beginning with "- "
// become bullet items (a bullet, then the rest of the line, wrapped); every
// other line is a wrapped text line. Used as tool-tip content.

#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Gui {

class BulletText : public QWidget {
  Q_OBJECT
 public:
  struct Line {
    std::string Content;  // without the marker of an item
    bool IsItem = false;
    bool operator==(const Line&) const = default;
  };

  explicit BulletText(QWidget* parent = nullptr);

  const std::optional<std::string>& Text() const { return text_; }
  // Rebuilds the children at once; none clears the panel.
  void SetText(std::optional<std::string> text);

  // CR LF becomes LF; every line is kept, empty ones as empty plain lines.
  static std::vector<Line> Parse(std::optional<std::string_view> text);
  void Rebuild();

 private:
  std::optional<std::string> text_;
};

}  // namespace Ruvex::Gui
