#pragma once
// The building blocks of a pairing list row that the sheet and file pairing window and
// the folder tree pairing window build alike: the two side headers, a side's
// cell (icon, name, lock button or unlocked mark) or the empty slot of a
// one-sided row, the row buttons between the two cells, and the status line.

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace Ruvex::Gui::PairListParts {

using OptText = std::optional<std::string>;

// The layout both list windows share, built into `window`: the description,
// the header row, the card with the row list ("ListScroll"), and the footer
// with the status line and OK and Cancel.
struct ListWindowParts {
  QLabel* Description;
  QWidget* Headers;
  QScrollArea* List;
  QVBoxLayout* Rows;  // rows go before its final stretch
  QLabel* Status;
  QPushButton* Ok;
  QPushButton* Cancel;
};
// `keysBound`: OK is the default button (Return); otherwise no key ends the window.
ListWindowParts BuildListWindow(QDialog& window, bool keysBound);

// The host of the two side headings, whether it shows, the icon both
// headings take and each side's name and path.
struct HeaderFill {
  QWidget& Host;
  bool Visible;
  std::string_view IconKey;
  std::string_view IconBrushKey;
  const OptText& NameA;
  const OptText& PathA;
  const OptText& NameB;
  const OptText& PathB;
};
// Fills `Host` with the two side headings (columns star, 64, star); hidden
// when `Visible` is false.
void FillHeaders(const HeaderFill& fill);
// Shown while the message is not empty.
void ShowStatus(QLabel& status, const OptText& message);

struct CellLook {
  bool Matched = false;
  bool Redundant = false;
  std::string_view IconKey;
  std::string_view IconBrushKey;
  QString Name;
  QString Tip;
  bool NeedsPassword = false;
  bool PasswordReady = false;
  std::function<void()> OnLock;
};
QWidget* Cell(const CellLook& look);
QWidget* Slot();

struct RowButton {
  std::string_view TipKey;
  std::string_view IconKey;
  std::string_view IconBrushKey;
  int IconSize;
  const char* ObjectName;
  std::function<void()> OnClick;
};
// The buttons of a matched row; an empty spacer for one-sided rows.
QWidget* Buttons(bool matched, const std::vector<RowButton>& buttons);

// Reports a failure of a nested editor under `tag`, then, unless the window
// has closed, tells the user with the text of `key` formatted with its message.
void ReportFailure(QWidget* owner, bool closed, std::string_view key, const std::exception_ptr& failure,
                   std::string_view tag);

// Columns star, 64, star.
void LayOutRow(QWidget& row, QWidget* cellA, QWidget* middle, QWidget* cellB);

}  // namespace Ruvex::Gui::PairListParts
