/*
 * Builds the application's palette, style sheet and font and installs them. Apply sets the Fusion
 * style, then the palette, then the font, and ends in SetProseFamily, which sets the style sheet.
 * StyleSheet fills the template kSheet in two passes, first the prose families and then the
 * colours from Brushes. The prose families are also kept as a property of the application, from
 * which ProseFamilyList serves windows with styles of their own; until SetProseFamily has run,
 * that list is empty.
 */
#include "RuvexGui/Styles/RuvexStyle.h"

#include <QApplication>
#include <QFont>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>

#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Services/UiFonts.h"
#include "RuvexGui/Styles/Brushes.h"

namespace Ruvex::Gui {

namespace {

// "@Key" stands for the colour of the brush "Key"; "@Prose" for the prose families.
// A style sheet's min-width is that of the content: the Run button's 96 is
// 72 plus the padding of 12 on each side, a segment's 64 is 34 plus its
// padding and border. A chosen segment's semi-bold text is set by
// StyleClass: a style sheet's font does not follow a pseudo-state.
constexpr std::string_view kSheet = R"(
QDialog, QMainWindow { background-color: @WindowGroundBrush; }

QPushButton {
  border-radius: 5px; background-color: @CardBrush; border: 1px solid @FieldBorderBrush;
  padding: 4px 12px; min-height: 18px;
}
QPushButton:hover { background-color: @GhostHoverBrush; border-color: @FieldBorderBrush; }
QPushButton:pressed { background-color: @GhostPressedBrush; border-color: @FieldBorderBrush; }
QPushButton:disabled { background-color: @CardBrush; border-color: @CardBorderBrush; color: @InkDisabledBrush; }
QPushButton:checkable { border-radius: 5px; }

QPushButton[styleClass~="primary"] { background-color: @BrandBrush; color: #FFFFFF; font-weight: 600; border: none; }
QPushButton[styleClass~="primary"]:hover { background-color: @BrandHoverBrush; color: #FFFFFF; }
QPushButton[styleClass~="primary"]:pressed { background-color: @BrandPressedBrush; color: #FFFFFF; }
QPushButton[styleClass~="primary"]:disabled { background-color: @PrimaryDisabledBrush; color: #FFFFFF; }

QPushButton[styleClass~="danger"] { color: @DangerBrush; border-color: @DangerBorderBrush; }
QPushButton[styleClass~="danger"]:hover {
  background-color: @DangerHoverBrush; border-color: @DangerBorderBrush; color: @DangerBrush;
}

QPushButton[styleClass~="link"] { background-color: transparent; border: none; color: @BrandTextBrush; padding: 2px; }
QPushButton[styleClass~="link"]:hover { background-color: transparent; text-decoration: underline; color: @BrandTextBrush; }

QPushButton[styleClass~="execute"] { border-radius: 10px; font-size: 15px; min-width: 72px; }

QPushButton[styleClass~="rowIcon"] {
  min-width: 26px; max-width: 26px; min-height: 26px; max-height: 26px; padding: 0px; border-radius: 6px;
}
QPushButton[styleClass~="lockBtn"] {
  min-width: 22px; max-width: 22px; min-height: 22px; max-height: 22px; padding: 0px; border-radius: 5px;
  background-color: transparent; border: none;
}
QPushButton[styleClass~="lockBtn"]:hover { background-color: rgba(0, 0, 0, 20); }

QLineEdit {
  border-radius: 5px; border: 1px solid @FieldBorderBrush; padding: 3px 6px 3px 8px;
  background-color: #FFFFFF; selection-color: #FFFFFF; selection-background-color: @BrandBrush;
  lineedit-password-character: 9679;
}
QLineEdit[styleClass~="path"] { min-height: 16px; }
QLineEdit[styleClass~="path"][styleClass~="invalid"] { border-color: @DangerBrush; }

QLabel, QTextEdit, QPlainTextEdit { selection-color: #FFFFFF; selection-background-color: @BrandBrush; }

QComboBox {
  border-radius: 5px; border: 1px solid @FieldBorderBrush; padding: 3px 8px 3px 10px; background-color: #FFFFFF;
}
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 18px; border: none; }
QComboBox::down-arrow { image: url(:/Assets/chevron-down.svg); width: 10px; height: 10px; }
QComboBox QAbstractItemView { selection-color: #FFFFFF; selection-background-color: @BrandBrush; }
QComboBox[styleClass~="fixedHeight"] { min-height: 16px; max-height: 16px; }

QFrame[styleClass~="segmentGroove"] { background-color: @SegmentGroundBrush; border-radius: 8px; padding: 3px; }
QRadioButton[styleClass~="segment"] {
  color: @InkMutedBrush; padding: 3px 14px; min-width: 34px; border-radius: 6px;
  border: 1px solid transparent; background-color: transparent;
}
QRadioButton[styleClass~="segment"] { spacing: 0px; }
QRadioButton[styleClass~="segment"]::indicator { width: 0px; height: 0px; border: none; image: none; margin: 0px; }
QRadioButton[styleClass~="segment"]:checked { background-color: @CardBrush; color: @BrandTextBrush; }
QRadioButton[styleClass~="segment"][styleClass~="focusVisible"] { border-color: @BrandBrush; }

QFrame[styleClass~="card"] {
  background-color: @CardBrush; border: 1px solid @CardBorderBrush; border-radius: 10px; padding: 12px;
}
QFrame[styleClass~="badge"] {
  background-color: @BrandBrush; border-radius: 8px; min-width: 28px; max-width: 28px; min-height: 28px; max-height: 28px;
}
QFrame[styleClass~="badge"] > QLabel { color: #FFFFFF; font-size: 14px; font-weight: 600; qproperty-alignment: AlignCenter; }
QLabel[styleClass~="shead"] { font-size: 10.5px; font-weight: 600; color: @InkMutedBrush; letter-spacing: 1.2px; }
QLabel[styleClass~="desc"] { color: @InkMutedBrush; font-family: @Prose; }

QFrame[styleClass~="cell"] { border-radius: 6px; margin: 2px 3px; min-height: 26px; padding: 3px 8px; }
QFrame[styleClass~="matched"] { background-color: @MatchedBrush; }
QFrame[styleClass~="redundant"] { background-color: @RedundantBrush; }
QFrame[styleClass~="slot"] { background-color: @SegmentGroundBrush; }
QFrame[styleClass~="rowRoot"] { border-radius: 6px; border: 2px solid transparent; }
QFrame[styleClass~="rowRoot"][styleClass~="dropTarget"] { background-color: @MatchedBrush; border-color: @BrandBrush; }
)";

// Puts each family of a comma-separated list in quotes, since names may contain spaces: "Yu
// Gothic, Meiryo" becomes "\"Yu Gothic\", \"Meiryo\"". Empty pieces between commas are dropped and
// spaces around a name trimmed.
QString QuotedFamilies(std::string_view joined) {
  QStringList quoted;
  for (const QString& family : ToQString(joined).split(u',', Qt::SkipEmptyParts))
    quoted.append(u'"' + family.trimmed() + u'"');
  return quoted.join(u", ");
}

}  // namespace

QPalette RuvexStyle::Palette() {
  // A Fusion style made just for its standard palette. The factory hands ownership to the caller,
  // so it is deleted here; the palette is a value and outlives it.
  QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
  QPalette palette = fusion->standardPalette();
  delete fusion;
  // setColor without a group sets the active, inactive and disabled colours together, so the
  // disabled exceptions have to come after these.
  palette.setColor(QPalette::Window, Brushes::Color("WindowGroundBrush"));
  palette.setColor(QPalette::Base, Brushes::Color("CardBrush"));
  palette.setColor(QPalette::AlternateBase, Brushes::Color("ConsoleGroundBrush"));
  palette.setColor(QPalette::Highlight, Brushes::Color("BrandBrush"));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, Brushes::Color("BrandTextBrush"));
  palette.setColor(QPalette::LinkVisited, Brushes::Color("BrandTextBrush"));
  palette.setColor(QPalette::PlaceholderText, Brushes::Color("InkMutedBrush"));
  // Button, label and field text have separate roles; all three are dimmed so that disabled
  // widgets look alike.
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, Brushes::Color("InkDisabledBrush"));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, Brushes::Color("InkDisabledBrush"));
  palette.setColor(QPalette::Disabled, QPalette::Text, Brushes::Color("InkDisabledBrush"));
  return palette;
}

// Expands the template into a finished sheet. A colour key in kSheet that Brushes does not know
// throws std::out_of_range here, so a misspelt one shows as soon as the sheet is built.
QString RuvexStyle::StyleSheet(std::string_view proseFamily) {
  QString sheet = ToQString(kSheet);
  // "@Prose" does not end in "Brush", so the colour pattern below would leave it in the sheet; it
  // needs this replacement of its own.
  sheet.replace(QStringLiteral("@Prose"), QuotedFamilies(proseFamily));
  // Longest keys first would matter only for keys that prefix others; "@Key;" and "@Key " are whole tokens.
  static const QRegularExpression token(QStringLiteral("@([A-Za-z]+Brush)"));
  // The result grows in a second string while `sheet` stays unchanged, which keeps the match
  // offsets valid although a colour differs in length from its token.
  QString out;
  qsizetype last = 0;
  for (auto it = token.globalMatch(sheet); it.hasNext();) {
    const auto match = it.next();
    // Copies the text between the previous token and this one. `last` is the end of the previous
    // token, 0 at the start.
    out += QStringView(sheet).mid(last, match.capturedStart() - last);
    // Group 1 is the key without the "@": "@BrandBrush;" becomes "#217346;", the semicolon being
    // copied with the next stretch.
    out += ToQString(Brushes::Hex(ToStdString(match.captured(1))));
    last = match.capturedEnd();
  }
  // The rest after the last token, or the whole sheet if there was no token.
  out += QStringView(sheet).mid(last);
  return out;
}

void RuvexStyle::Apply(QApplication& app, std::string_view language) {
  // The application takes ownership of this style. It comes before the palette because switching
  // styles resets the application palette.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setPalette(Palette());
  QFont font = QApplication::font();
  // The current family stays first, so the fallbacks serve characters it has no glyphs for. The
  // base is the present application font: its size and weight are kept.
  QStringList families{font.family()};
  for (const auto& family : UiFonts::FontManagerOptionsFor(language).FontFallbacks) families.append(ToQString(family));
  font.setFamilies(families);
  QApplication::setFont(font);
  SetProseFamily(app, language);
}

QString RuvexStyle::ProseFamilyList() {
  // Reads back what SetProseFamily stored, quoted the same way as in the application's own sheet.
  return QuotedFamilies(ToStdString(qApp->property("CjkProseFontFamily").toString()));
}

void RuvexStyle::SetProseFamily(QApplication& app, std::string_view language) {
  // Stored before the sheet is set, so that code running during the restyle already reads the new
  // families from ProseFamilyList. The application font is left alone; Apply sets that.
  app.setProperty("CjkProseFontFamily", ToQString(UiFonts::ProseFamily(language)));
  app.setStyleSheet(StyleSheet(UiFonts::ProseFamily(language)));
}

}  // namespace Ruvex::Gui
