// Popup menus (an FLTK menu popped up at the screen point, modal until an item is chosen or it
// is dismissed), the clipboard (CLIPBOARD and PRIMARY, as UTF-8), GlobalAlloc'd memory, the
// local time and a sleep.
#include <FL/Fl_Menu_Item.H>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/fltk/fltk_backend_impl.h"
#include "platform/text_encoding.h"

namespace quindo::fltk {
namespace {

LPARAM ScreenLParam(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(x)),
                    static_cast<WORD>(static_cast<std::int16_t>(y)));
}

}  // namespace

void FltkBackend::OnContextMenu(TopWindow& window, int x, int y, int rootX, int rootY) {
  auto* record = static_cast<WindowRecord*>(window.owner());
  if (record == nullptr || record->destroyed) return;
  HWND clicked = AsHwnd(record);
  for (WindowRecord* child : record->children) {
    const Fl_Widget* control = child->control;
    if (control == nullptr || !control->visible() || x < control->x() || y < control->y() ||
        x >= control->x() + control->w() || y >= control->y() + control->h()) {
      continue;
    }
    // An edit field keeps a right-click to itself; a button or label passes it on to its
    // parent with its own handle, as their DefWindowProc does.
    if (child->kind == WindowKind::Edit) return;
    clicked = AsHwnd(child);
    break;
  }
  Deliver(*record, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(clicked), ScreenLParam(rootX, rootY));
}

void FltkBackend::OnContextMenuKey(TopWindow& window, const Fl_Widget* focused) {
  auto* record = static_cast<WindowRecord*>(window.owner());
  if (record == nullptr || record->destroyed) return;
  const LPARAM keyboard = MAKELPARAM(0xFFFF, 0xFFFF);
  for (WindowRecord* child : record->children) {
    // A field keeps the keys to itself; a button passes them on with its own handle, as its
    // DefWindowProc does.
    if (child->control == nullptr || child->control != focused) continue;
    if (child->kind != WindowKind::Edit) {
      Deliver(*record, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(AsHwnd(child)), keyboard);
    }
    return;
  }
  Deliver(*record, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(AsHwnd(record)), keyboard);
}

HMENU FltkBackend::CreatePopupMenu() {
  const HMENU menu = state_.nextMenu++;
  state_.menus[menu] = {};
  return menu;
}

BOOL FltkBackend::AppendMenuA(HMENU menu, UINT /*flags*/, std::uintptr_t id, const char* text) {
  const auto found = state_.menus.find(menu);
  if (found == state_.menus.end()) return 0;
  found->second.push_back({id, Cp932ToUtf8(text != nullptr ? text : "")});
  return 1;
}

int FltkBackend::TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND owner,
                                const RECT* /*rect*/) {
  const auto found = state_.menus.find(menu);
  if (found == state_.menus.end() || found->second.empty()) return 0;
  const std::vector<MenuItem> entries = found->second;  // the menu may be destroyed meanwhile
  const FaceAndSize font = FontOf(state_.systemFont);
  std::vector<Fl_Menu_Item> items(entries.size() + 1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Fl_Menu_Item& item = items[i];
    item = Fl_Menu_Item{};
    item.text = entries[i].labelUtf8.c_str();
    item.labelfont_ = font.face;
    item.labelsize_ = font.size;
    item.labelcolor_ = FL_BLACK;
    item.user_data_ = reinterpret_cast<void*>(entries[i].id);
  }
  items.back() = Fl_Menu_Item{};

  ++state_.modalDepth;
  ++state_.popupDepth;
  Fl::pushed(nullptr);
  // FLTK places a popup relative to the window of the event being handled.
  const int originX = Fl::event_x_root() - Fl::event_x();
  const int originY = Fl::event_y_root() - Fl::event_y();
  const Fl_Menu_Item* chosen = items.front().popup(x - originX, y - originY);
  --state_.popupDepth;
  --state_.modalDepth;
  if (chosen == nullptr) return 0;
  const auto id = reinterpret_cast<std::uintptr_t>(chosen->user_data_);
  if ((flags & TPM_RETURNCMD) != 0) return static_cast<int>(id);
  WindowRecord* ownerRecord = FindTopLevel(owner);
  if ((flags & TPM_NONOTIFY) == 0 && ownerRecord != nullptr) {
    Deliver(*ownerRecord, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
  }
  return 1;
}

BOOL FltkBackend::DestroyMenu(HMENU menu) { return state_.menus.erase(menu) != 0 ? 1 : 0; }

// As Escape pressed in the menu: FLTK's popup holds the grab, so the key goes to its window, and
// its loop ends once the event being handled now has been.
BOOL FltkBackend::EndMenu() {
  Fl_Window* menu = Fl::grab();
  if (state_.popupDepth == 0 || menu == nullptr) return 1;
  const int key = Fl::e_keysym, keyState = Fl::e_state, length = Fl::e_length;
  char* const text = Fl::e_text;
  const int number = Fl::e_number;
  static char noText[] = "";
  Fl::e_keysym = FL_Escape;
  Fl::e_state = 0;
  Fl::e_text = noText;
  Fl::e_length = 0;
  Fl::handle(FL_KEYBOARD, menu);
  Fl::e_keysym = key;
  Fl::e_state = keyState;
  Fl::e_text = text;
  Fl::e_length = length;
  Fl::e_number = number;
  return 1;
}

BOOL FltkBackend::OpenClipboard(HWND owner) {
  if (state_.clipboardOpen && owner != state_.clipboardOwner) return 0;  // another window holds it
  state_.clipboardOpen = true;
  state_.clipboardOwner = owner;
  return 1;
}

// What is emptied goes when the clipboard is closed with nothing set since: until then the
// selections stay this program's, so that a text set meanwhile takes them over at once.
BOOL FltkBackend::EmptyClipboard() {
  if (!state_.clipboardOpen) return 0;
  state_.emptyPending = true;
  ++state_.clipboardSequence;
  return 1;
}

bool FltkBackend::OwnsSelection(const char* selection) {
  return fl_message_window != 0 &&
         XGetSelectionOwner(fl_display, XInternAtom(fl_display, selection, False)) ==
             fl_message_window;
}

// Each selection this program still owns is given up: no program can paste it any more, this
// one included (FLTK pastes its own selection from its buffer, which is cleared first). It is
// given up as of the time FLTK takes selections with, that of the last event: a later time would
// make the server ignore FLTK's next copy until an event newer than it came.
void FltkBackend::GiveUpSelections() {
  for (const int clipboard : {1, 0}) {
    const char* selection = clipboard == 1 ? "CLIPBOARD" : "PRIMARY";
    if (!OwnsSelection(selection)) continue;
    Fl::copy("", 0, clipboard);
    XSetSelectionOwner(fl_display, XInternAtom(fl_display, selection, False), 0, fl_event_time);
  }
}

// On X the clipboard is two selections: what this program put there has changed once another
// program owns both (a copy elsewhere takes the clipboard, a selection elsewhere the primary).
DWORD FltkBackend::GetClipboardSequenceNumber() {
  if (state_.ownsClipboardText && !OwnsSelection("CLIPBOARD") && !OwnsSelection("PRIMARY")) {
    state_.ownsClipboardText = false;
    ++state_.clipboardSequence;
  }
  return state_.clipboardSequence;
}

HANDLE FltkBackend::SetClipboardData(UINT format, HANDLE data) {
  const std::optional<std::string> text = state_.globals.Text(data);
  if (!state_.clipboardOpen || format != CF_TEXT || !text) return nullptr;
  const std::string utf8 = Cp932ToUtf8(*text);
  // X11 has two places a paste reads from: the clipboard (Ctrl+V) and the primary selection
  // (the middle button). The text is offered on both.
  Fl::copy(utf8.c_str(), static_cast<int>(utf8.size()), 1);
  Fl::copy(utf8.c_str(), static_cast<int>(utf8.size()), 0);
  state_.emptyPending = false;
  state_.ownsClipboardText = true;
  ++state_.clipboardSequence;
  state_.globals.Release(data);
  return data;
}

BOOL FltkBackend::CloseClipboard() {
  if (!state_.clipboardOpen) return 0;
  state_.clipboardOpen = false;
  if (state_.emptyPending) {
    state_.emptyPending = false;
    state_.ownsClipboardText = false;
    GiveUpSelections();
  }
  XFlush(fl_display);
  return 1;
}

HANDLE FltkBackend::GlobalAlloc(UINT /*flags*/, std::size_t bytes) {
  return state_.globals.Allocate(bytes);
}

void* FltkBackend::GlobalLock(HANDLE memory) { return state_.globals.Lock(memory); }

BOOL FltkBackend::GlobalUnlock(HANDLE memory) { return state_.globals.Unlock(memory); }

void FltkBackend::Sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void FltkBackend::GetLocalTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  *time = SYSTEMTIME{};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  if (localtime_r(&now.tv_sec, &local) == nullptr) return;
  time->wYear = static_cast<WORD>(local.tm_year + 1900);
  time->wMonth = static_cast<WORD>(local.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time->wDay = static_cast<WORD>(local.tm_mday);
  time->wHour = static_cast<WORD>(local.tm_hour);
  time->wMinute = static_cast<WORD>(local.tm_min);
  time->wSecond = static_cast<WORD>(std::min(local.tm_sec, 59));
  time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

}  // namespace quindo::fltk
