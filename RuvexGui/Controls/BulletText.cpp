#include "RuvexGui/Controls/BulletText.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "RuvexGui/Localization/Tr.h"

namespace Ruvex::Gui {

BulletText::BulletText(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void BulletText::SetText(std::optional<std::string> text) {
  text_ = std::move(text);
  Rebuild();
}

std::vector<BulletText::Line> BulletText::Parse(std::optional<std::string_view> text) {
  std::vector<Line> lines;
  if (!text || text->empty()) return lines;
  std::string normalized;
  normalized.reserve(text->size());
  for (std::size_t i = 0; i < text->size(); ++i) {
    if ((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n') continue;
    normalized += (*text)[i];
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = normalized.find('\n', start);
    std::string line = normalized.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (line.size() > 1 && line.starts_with("- "))
      lines.push_back({line.substr(2), true});
    else
      lines.push_back({std::move(line), false});
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

void BulletText::Rebuild() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  while (QLayoutItem* item = column->takeAt(0)) {
    if (QWidget* widget = item->widget()) delete widget;
    delete item;
  }
  for (const Line& line : Parse(text_)) {
    auto* content = new QLabel(ToQString(line.Content));
    content->setWordWrap(true);
    if (!line.IsItem) {
      column->addWidget(content);
      continue;
    }
    auto* item = new QWidget;
    auto* grid = new QGridLayout(item);
    grid->setContentsMargins(8, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    auto* bullet = new QLabel(QStringLiteral("\u2022"));
    bullet->setContentsMargins(0, 0, 6, 0);
    grid->addWidget(bullet, 0, 0, Qt::AlignTop);
    grid->addWidget(content, 0, 1);
    grid->setColumnStretch(1, 1);
    column->addWidget(item);
  }
}

}  // namespace Ruvex::Gui
