#pragma once
// The top-level window of another process on the tests' X server, driven as
// a user would: clicks, typed keys and the window manager's close, sent to
// it through the server (as events of the sending kind, which the toolkit
// takes like the user's own), and its pixels read back.

#include <sys/types.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

struct xcb_connection_t;

namespace Ruvex::Gui::Testing {

class ForeignWindow {
 public:
  // The mapped top-level window of process `pid` once the server shows one;
  // null when none appeared before `timeout` or there is no server.
  static std::unique_ptr<ForeignWindow> OfProcess(pid_t pid, std::chrono::milliseconds timeout);
  ~ForeignWindow();
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  // A left click at `at`, in the window's coordinates.
  void Click(QPoint at);
  // Typed text: printable ASCII, each character pressed and released.
  void Type(std::string_view text);
  void PressReturn();
  // Control-A: selects all of a text box, so that what is typed next replaces it.
  void SelectAll();
  // What the window manager sends when the user closes the window.
  void Close();
  // The colour of the window's pixel at `at` as the server shows it; none
  // when it cannot be read (the window is gone).
  std::optional<QColor> PixelAt(QPoint at);
  // The window, or the part of it in `area`, as the server shows it; null
  // when it cannot be read.
  QImage Picture(QRect area = {});

 private:
  ForeignWindow(xcb_connection_t* connection, unsigned window, unsigned root);
  void SendKey(unsigned char keycode, unsigned short state);
  void PressKeyFor(std::uint32_t symbol, unsigned short modifiers = 0);
  unsigned Atom(const char* name);

  xcb_connection_t* connection_;
  unsigned window_;
  unsigned root_;
};

}  // namespace Ruvex::Gui::Testing
