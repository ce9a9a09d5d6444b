#include "RuvexGui/tests/App/ForeignWindow.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace Ruvex::Gui::Testing {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Take(T* reply) {
  return Reply<T>(reply, &std::free);
}

constexpr std::uint32_t kReturnKeysym = 0xff0d;

}  // namespace

ForeignWindow::ForeignWindow(xcb_connection_t* connection, unsigned window, unsigned root)
    : connection_(connection), window_(window), root_(root) {}

ForeignWindow::~ForeignWindow() { xcb_disconnect(connection_); }

unsigned ForeignWindow::Atom(const char* name) {
  const auto reply = Take(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::unique_ptr<ForeignWindow> ForeignWindow::OfProcess(pid_t pid, std::chrono::milliseconds timeout) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return nullptr;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  std::unique_ptr<ForeignWindow> found(new ForeignWindow(connection, XCB_WINDOW_NONE, root));
  const xcb_atom_t pidAtom = found->Atom("_NET_WM_PID");
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto tree = Take(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    const int count = tree ? xcb_query_tree_children_length(tree.get()) : 0;
    const xcb_window_t* children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
    for (int i = 0; i < count; ++i) {
      const auto attributes = Take(
          xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr));
      if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
      const auto property = Take(xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
      if (!property || xcb_get_property_value_length(property.get()) != 4) continue;
      std::uint32_t owner = 0;
      std::memcpy(&owner, xcb_get_property_value(property.get()), sizeof owner);
      if (owner != static_cast<std::uint32_t>(pid)) continue;
      found->window_ = children[i];
      return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

void ForeignWindow::Click(QPoint at) {
  const auto onRoot = Take(xcb_translate_coordinates_reply(
      connection_,
      xcb_translate_coordinates(connection_, window_, root_, static_cast<std::int16_t>(at.x()),
                                static_cast<std::int16_t>(at.y())),
      nullptr));
  if (!onRoot) return;
  for (const bool press : {true, false}) {
    xcb_button_press_event_t event{};
    event.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
    event.detail = 1;
    event.time = XCB_CURRENT_TIME;
    event.root = root_;
    event.event = window_;
    event.child = XCB_WINDOW_NONE;
    event.root_x = onRoot->dst_x;
    event.root_y = onRoot->dst_y;
    event.event_x = static_cast<std::int16_t>(at.x());
    event.event_y = static_cast<std::int16_t>(at.y());
    event.state = press ? 0 : XCB_BUTTON_MASK_1;
    event.same_screen = 1;
    xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  }
  xcb_flush(connection_);
}

void ForeignWindow::SendKey(unsigned char keycode, unsigned short state) {
  for (const bool press : {true, false}) {
    xcb_key_press_event_t event{};
    event.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    event.detail = keycode;
    event.time = XCB_CURRENT_TIME;
    event.root = root_;
    event.event = window_;
    event.child = XCB_WINDOW_NONE;
    event.state = state;
    event.same_screen = 1;
    xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  }
}

// The key that gives the symbol on the server's keyboard, unshifted or with
// Shift, pressed and released.
void ForeignWindow::PressKeyFor(std::uint32_t symbol, unsigned short modifiers) {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  const xcb_keycode_t first = setup->min_keycode;
  const auto mapping = Take(xcb_get_keyboard_mapping_reply(
      connection_,
      xcb_get_keyboard_mapping(connection_, first, static_cast<std::uint8_t>(setup->max_keycode - first + 1)),
      nullptr));
  if (!mapping || mapping->keysyms_per_keycode == 0) return;
  const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int per = mapping->keysyms_per_keycode;
  const int keys = xcb_get_keyboard_mapping_keysyms_length(mapping.get()) / per;
  for (int key = 0; key < keys; ++key) {
    for (int column = 0; column < 2 && column < per; ++column) {
      if (symbols[key * per + column] != symbol) continue;
      SendKey(static_cast<unsigned char>(first + key),
              static_cast<unsigned short>(modifiers | (column == 0 ? 0 : XCB_MOD_MASK_SHIFT)));
      return;
    }
  }
}

// Printable ASCII has the keysyms of its codes.
void ForeignWindow::Type(std::string_view text) {
  for (const char c : text) PressKeyFor(static_cast<unsigned char>(c));
  xcb_flush(connection_);
}

void ForeignWindow::PressReturn() {
  PressKeyFor(kReturnKeysym);
  xcb_flush(connection_);
}

void ForeignWindow::SelectAll() {
  PressKeyFor('a', XCB_MOD_MASK_CONTROL);
  xcb_flush(connection_);
}

void ForeignWindow::Close() {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window_;
  event.type = Atom("WM_PROTOCOLS");
  event.data.data32[0] = Atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(connection_);
}

std::optional<QColor> ForeignWindow::PixelAt(QPoint at) {
  const QImage pixel = Picture(QRect(at, QSize(1, 1)));
  if (pixel.isNull()) return std::nullopt;
  return pixel.pixelColor(0, 0);
}

// A window of depth 24 comes as 32-bit pixels, blue first: Qt's RGB32.
QImage ForeignWindow::Picture(QRect area) {
  if (area.isNull()) {
    const auto geometry = Take(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr));
    if (!geometry) return {};
    area = QRect(0, 0, geometry->width, geometry->height);
  }
  const auto image = Take(xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, static_cast<std::int16_t>(area.x()),
                    static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
                    static_cast<std::uint16_t>(area.height()), ~0u),
      nullptr));
  const auto row = static_cast<std::size_t>(area.width()) * 4;
  if (!image || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < row * area.height()) return {};
  QImage picture(area.width(), area.height(), QImage::Format_RGB32);
  for (int y = 0; y < area.height(); ++y)
    std::memcpy(picture.scanLine(y), xcb_get_image_data(image.get()) + row * y, row);
  return picture;
}

}  // namespace Ruvex::Gui::Testing
