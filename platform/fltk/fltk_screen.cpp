// Where things are on the X screen: the work area that a window manager publishes
// (_NET_WORKAREA of the current desktop, else the whole screen) and client points as root points.
#include <algorithm>

#include "platform/fltk/fltk_backend_impl.h"

namespace quindo::fltk {

BOOL FltkBackend::SystemParametersInfoA(UINT action, UINT, void* data, UINT) {
  if (action != SPI_GETWORKAREA || data == nullptr) return 0;
  const RECT screen{0, 0, DisplayWidth(fl_display, fl_screen),
                    DisplayHeight(fl_display, fl_screen)};
  RECT work = screen;
  // x, y, width and height for each desktop; without a window manager there is none.
  const Window root = RootWindow(fl_display, fl_screen);
  const std::vector<long> areas = CardinalsOf(root, "_NET_WORKAREA");
  const std::vector<long> current = CardinalsOf(root, "_NET_CURRENT_DESKTOP");
  const std::size_t desktop = current.empty() ? 0 : static_cast<std::size_t>(current.front());
  if (desktop < areas.size() / 4) {
    const long* area = &areas[desktop * 4];
    // Only what lies on the screen: a stale or odd property never puts the window off it.
    const long left = std::clamp<long>(area[0], 0, screen.right);
    const long top = std::clamp<long>(area[1], 0, screen.bottom);
    const long right =
        std::clamp<long>(area[0] + std::clamp<long>(area[2], 0, screen.right), left, screen.right);
    const long bottom =
        std::clamp<long>(area[1] + std::clamp<long>(area[3], 0, screen.bottom), top, screen.bottom);
    if (right > left && bottom > top) {
      work = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                  static_cast<LONG>(bottom)};
    }
  }
  *static_cast<RECT*>(data) = work;
  return 1;
}

BOOL FltkBackend::ClientToScreen(HWND handle, POINT* point) {
  WindowRecord* record = Find(handle);
  if (record == nullptr || point == nullptr) return 0;
  int x = point->x, y = point->y;
  if (record->kind != WindowKind::TopLevel) {
    if (record->control == nullptr || record->parent == nullptr) return 0;
    x += record->control->x();
    y += record->control->y();
    record = record->parent;
  }
  int rootX = x, rootY = y;
  Window child = 0;
  if (record->xid != 0) {
    XTranslateCoordinates(fl_display, record->xid, RootWindow(fl_display, fl_screen), x, y, &rootX,
                          &rootY, &child);
  } else if (record->window != nullptr) {
    rootX += record->window->x();
    rootY += record->window->y();
  } else {
    return 0;
  }
  *point = POINT{rootX, rootY};
  return 1;
}

}  // namespace quindo::fltk
