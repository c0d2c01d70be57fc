// Where a top-level window stands and whether it shows, through the window manager: the
// placement hints of its position, mapping and withdrawing, raising and activating (EWMH
// client messages), SetWindowPos and ShowWindow for the program's windows and another instance's,
// and the properties that say which process a window belongs to.
#include "platform/fltk/fltk_backend_impl.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace quindo::fltk {
namespace {

// Client messages to the window manager (EWMH): sent to the root window.
void SendToWindowManager(Window target, const char* type, long d0, long d1 = 0, long d2 = 0,
                         long d3 = 0) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(fl_display, type, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = d0;
  event.xclient.data.l[1] = d1;
  event.xclient.data.l[2] = d2;
  event.xclient.data.l[3] = d3;
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

std::vector<long> CardinalsOf(Window xid, const char* property) {
  std::vector<long> values;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(fl_display, xid, XInternAtom(fl_display, property, False), 0, 1024, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && type == XA_CARDINAL && format == 32) {
    const auto* items = reinterpret_cast<const long*>(data);
    values.assign(items, items + count);
  }
  if (data != nullptr) XFree(data);
  return values;
}

void MarkAsOurs(Window xid) {
  const long pid = static_cast<long>(getpid());
  XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    XChangeProperty(fl_display, xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host),
                    static_cast<int>(std::strlen(host)));
  }
}

void Activate(Window xid) {
  // Source 2: the request stands for a direct user action (the user started the program again).
  SendToWindowManager(xid, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
}

void SetAbove(Window xid, bool above) {
  SendToWindowManager(xid, "_NET_WM_STATE", above ? 1 : 0,
                      static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False)), 0,
                      1);
}

void FltkBackend::ApplyPlacement(WindowRecord& record) {
  if (!record.placed || record.xid == 0) return;
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long supplied = 0;
  XGetWMNormalHints(fl_display, record.xid, hints, &supplied);
  // FLTK sends no position for a move to (0, 0) and gives static gravity, which places the
  // client area, not the frame, at the position.
  hints->flags |= USPosition | PPosition | PWinGravity;
  hints->x = record.placeX;
  hints->y = record.placeY;
  hints->win_gravity = NorthWestGravity;
  XSetWMNormalHints(fl_display, record.xid, hints);
  XFree(hints);
  if (!record.mapped) XMoveWindow(fl_display, record.xid, record.placeX, record.placeY);
}

void FltkBackend::MapTopLevel(WindowRecord& record) {
  if (record.window == nullptr) return;
  ApplyPlacement(record);  // FLTK may have rewritten the hints since
  record.mapped = true;
  record.window->show();  // the window exists already: FLTK maps and raises it
  XFlush(fl_display);
}

void FltkBackend::UnmapTopLevel(WindowRecord& record) {
  if (record.window == nullptr || record.xid == 0) return;
  record.mapped = false;
  XWithdrawWindow(fl_display, record.xid, fl_screen);
  XFlush(fl_display);
}

void FltkBackend::ForeignToFront(WindowRecord& record, bool activate) {
  XMapRaised(fl_display, record.xid);
  if (activate) Activate(record.xid);
}

BOOL FltkBackend::SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy,
                               UINT flags) {
  WindowRecord* record = Find(handle);
  if (record == nullptr || record->kind == WindowKind::Edit || record->kind == WindowKind::Static ||
      record->kind == WindowKind::Button) {
    if (record != nullptr && record->control != nullptr) {
      // A control moves and resizes inside its parent.
      Fl_Widget* control = record->control;
      const RECT now{control->x(), control->y(), control->x() + control->w(),
                     control->y() + control->h()};
      const RECT moved = emulation::MovedControlRect(now, x, y, cx, cy, flags);
      control->resize(moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top);
      if (record->parent != nullptr && record->parent->window != nullptr)
        record->parent->window->redraw();
      return 1;
    }
    return 0;
  }
  const Window xid = record->xid;
  const bool zOrder = (flags & SWP_NOZORDER) == 0;
  if (record->kind == WindowKind::Foreign) {
    if ((flags & SWP_SHOWWINDOW) != 0) XMapWindow(fl_display, xid);
    if (zOrder && insertAfter == HWND_TOPMOST) SetAbove(xid, true);
    if (zOrder && insertAfter == HWND_NOTOPMOST) SetAbove(xid, false);
    if (zOrder) XRaiseWindow(fl_display, xid);
    if ((flags & SWP_NOACTIVATE) == 0) Activate(xid);
    XSync(fl_display, False);
    return 1;
  }

  TopWindow* window = record->window;
  if (window == nullptr) return 0;
  if ((flags & SWP_NOSIZE) == 0) {
    const int width = std::clamp(emulation::ClientWidthOf(record->style, cx), 1, 8192);
    const int height = std::clamp(emulation::ClientHeightOf(record->style, cy), 1, 8192);
    window->size_range(width, height, width, height);
    window->size(width, height);
  }
  if ((flags & SWP_NOMOVE) == 0) {
    window->position(x, y);
    if (Fl_X* xWindow = Fl_X::i(window)) xWindow->sendxjunk();
    record->placed = true;
    record->placeX = x;
    record->placeY = y;
    ApplyPlacement(*record);
  }
  if (zOrder) {
    if (insertAfter == HWND_TOPMOST) SetAbove(xid, true);
    if (insertAfter == HWND_NOTOPMOST) SetAbove(xid, false);
    if (insertAfter == HWND_BOTTOM) {
      XLowerWindow(fl_display, xid);
    } else if (record->mapped) {
      XRaiseWindow(fl_display, xid);
    }
  }
  if ((flags & SWP_SHOWWINDOW) != 0 && !record->mapped) MapTopLevel(*record);
  if ((flags & SWP_HIDEWINDOW) != 0 && record->mapped) UnmapTopLevel(*record);
  XFlush(fl_display);
  return 1;
}

BOOL FltkBackend::ShowWindow(HWND handle, int command) {
  WindowRecord* record = Find(handle);
  if (record == nullptr) return 0;
  if (record->kind == WindowKind::Foreign) {
    if (command == SW_HIDE) return 0;
    if (emulation::MinimisesWindow(command)) {
      XIconifyWindow(fl_display, record->xid, fl_screen);
    } else {
      // Mapping an iconic window asks the window manager to restore it (ICCCM 4.1.4);
      // activating it does the same in EWMH managers and brings it to the front.
      ForeignToFront(*record, true);
    }
    XSync(fl_display, False);
    return 1;
  }
  if (record->kind != WindowKind::TopLevel) {
    const bool wasVisible = record->control->visible() != 0;
    if (command == SW_HIDE) {
      record->style &= ~WS_VISIBLE;
    } else {
      record->style |= WS_VISIBLE;
    }
    ApplyControlStyle(*record);
    return wasVisible ? 1 : 0;
  }
  const bool wasVisible = record->mapped;
  if (command == SW_HIDE) {
    UnmapTopLevel(*record);
  } else if (emulation::MinimisesWindow(command)) {
    if (!record->mapped) MapTopLevel(*record);
    if (record->window != nullptr) record->window->iconize();
  } else {
    if (!record->mapped) {
      MapTopLevel(*record);
    } else if (record->window != nullptr) {
      record->window->show();
      Activate(record->xid);
    }
  }
  XFlush(fl_display);
  return wasVisible ? 1 : 0;
}

}  // namespace quindo::fltk
