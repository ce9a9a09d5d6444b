/*
 * Keeps a widget's style classes in one dynamic property and brings its look into line with them.
 * Set edits the list and calls Restyle, which polishes the widget again and then applies effects
 * and text settings. For segments it also attaches a SegmentTracker, which calls back into Set and
 * Restyle when focus, checked or enabled state changes.
 */
#include "RuvexGui/Styles/StyleClass.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QStyle>

#include "RuvexGui/Styles/SegmentTracker.h"

namespace Ruvex::Gui {

namespace {

QStringList Classes(const QWidget* widget) {
  return widget->property(StyleClass::Property).toString().split(u' ', Qt::SkipEmptyParts);
}

QString Name(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

// A shadow given as "x y blur spread #AARRGGBB".
QGraphicsDropShadowEffect* Shadow(QWidget* owner, qreal y, qreal blur, QRgb argb) {
  auto* effect = new QGraphicsDropShadowEffect(owner);
  effect->setOffset(0, y);
  effect->setBlurRadius(blur);
  // fromRgba keeps the alpha byte, which makes the shadow faint: 0x24 is 36 of 255, about 14
  // percent.
  effect->setColor(QColor::fromRgba(argb));
  return effect;
}

// A widget holds one graphics effect, so the first matching case wins: a disabled segment is faded
// even when it is chosen. setGraphicsEffect deletes the effect it replaces.
void UpdateEffect(QWidget* widget) {
  const QStringList classes = Classes(widget);
  auto* button = qobject_cast<QAbstractButton*>(widget);
  if (classes.contains(u"rowRoot") && classes.contains(u"blocked")) {
    auto* fade = new QGraphicsOpacityEffect(widget);
    fade->setOpacity(0.35);
    widget->setGraphicsEffect(fade);
  } else if (classes.contains(u"segment") && !widget->isEnabled()) {
    auto* fade = new QGraphicsOpacityEffect(widget);
    fade->setOpacity(0.5);
    widget->setGraphicsEffect(fade);
  } else if (classes.contains(u"segment") && button && button->isChecked()) {
    widget->setGraphicsEffect(Shadow(widget, 1, 2, 0x241E2822));
  } else if (classes.contains(u"card")) {
    widget->setGraphicsEffect(Shadow(widget, 1, 2, 0x0D1E2822));
  } else if (widget->graphicsEffect()) {
    // Clears an effect whose class or state has gone. An effect set by other code on such a widget
    // is removed too.
    widget->setGraphicsEffect(nullptr);
  }
}

// The style sheet cannot make a label wrap, nor a chosen segment semi-bold.
void UpdateText(QWidget* widget) {
  const QStringList classes = Classes(widget);
  auto* label = qobject_cast<QLabel*>(widget);
  if (label && classes.contains(u"desc")) label->setWordWrap(true);
  if (auto* button = qobject_cast<QAbstractButton*>(widget); button && classes.contains(u"segment")) {
    QFont font = button->font();
    const QFont::Weight weight = button->isChecked() ? QFont::DemiBold : QFont::Normal;
    // An unchanged weight is skipped, which spares the widget a needless font change.
    if (font.weight() != weight) {
      font.setWeight(weight);
      button->setFont(font);
    }
  }
}

}  // namespace

bool StyleClass::Has(const QWidget* widget, std::string_view name) { return Classes(widget).contains(Name(name)); }

void StyleClass::Set(QWidget* widget, std::string_view name, bool on) {
  QStringList classes = Classes(widget);
  const QString item = Name(name);
  // No change, no restyle; this also keeps a name from entering the list twice.
  if (classes.contains(item) == on) return;
  if (on)
    classes.append(item);
  else
    classes.removeAll(item);
  widget->setProperty(Property, classes.join(u' '));
  // Track returns at once when the segment already has a tracker, so switching the class off and
  // on adds no second event filter.
  if (item == u"segment" && on) SegmentTracker::Track(widget);
  Restyle(widget);
}

void StyleClass::Restyle(QWidget* widget) {
  // Changing a dynamic property does not make Qt match the sheet's selectors again; unpolishing
  // and polishing does. The text step follows because it starts from the polished font.
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  UpdateEffect(widget);
  UpdateText(widget);
  widget->update();
}

}  // namespace Ruvex::Gui
