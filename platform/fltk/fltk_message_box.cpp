// The modal message box: a small window transient for its owner, run in a nested loop while the
// owner still repaints; and keeping the owner's focus through the window manager's moves.
#include "platform/fltk/fltk_backend_impl.h"

#include <X11/Xatom.h>

#include <string>

#include "platform/text_encoding.h"

namespace quindo::fltk {

// A window manager moves the keyboard focus to a message box and back to its owner some time
// after the box has come and gone. FLTK would take the focus from the owner's control when the
// owner loses it, and the control would then report EN_KILLFOCUS for a change the user never
// made. While a box is open, and after it closed until the owner has the focus again, the owner
// losing the focus is therefore not passed on.
//
// A keyboard grab (the window manager's for a key binding such as Alt+F4) sends the owner a
// FocusOut too, though the focus stays where it was; it is not passed on either: a close by
// Alt+F4 must reach the window with the field still focused, as on Windows.
int FltkBackend::DispatchEvent(int event, Fl_Window* window) {
  FltkBackend* self = active_;
  if (self != nullptr && event == FL_UNFOCUS && dynamic_cast<TopWindow*>(window) != nullptr &&
      (self->state_.modalDepth > 0 || self->state_.focusSettling || self->state_.grabOnlyFocus)) {
    return 1;
  }
  // The owner has the focus again once the manager gives it for real, not as the pseudo focus
  // of the window under the pointer (NotifyPointer) that comes and goes in between.
  if (self != nullptr && event == FL_FOCUS && self->state_.focusSettling &&
      !self->state_.pointerOnlyFocus && dynamic_cast<TopWindow*>(window) != nullptr) {
    self->state_.focusSettling = false;
    Fl::remove_timeout(EndFocusSettling, self);
  }
  return Fl::handle_(event, window);
}

// Runs for every X event before FLTK handles it: fl_xevent may point at an event that is gone
// by the time FLTK dispatches an event of its own making, so what the focus code needs of the
// X event is taken here.
int FltkBackend::NoteXEvent(void* xevent, void* data) {
  const auto* event = static_cast<const XEvent*>(xevent);
  const bool focusChange = event->type == FocusIn || event->type == FocusOut;
  auto* self = static_cast<FltkBackend*>(data);
  if (event->type == ClientMessage && self->TakeCopyData(*event)) return 1;
  self->state_.pointerOnlyFocus = focusChange && event->xfocus.detail == NotifyPointer;
  self->state_.grabOnlyFocus =
      focusChange && (event->xfocus.mode == NotifyGrab || event->xfocus.mode == NotifyUngrab);
  return 0;
}

void FltkBackend::EndFocusSettling(void* data) {
  static_cast<FltkBackend*>(data)->state_.focusSettling = false;
}

int FltkBackend::MessageBoxA(HWND owner, const char* text, const char* caption, UINT) {
  ++state_.messageBoxCount;
  ++state_.modalDepth;
  // A press in progress is cancelled: its release must not click anything behind the box.
  Fl::pushed(nullptr);
  Fl_Widget* previousFocus = Fl::focus();
  Window previousXFocus = 0;
  int previousRevert = RevertToPointerRoot;
  XGetInputFocus(fl_display, &previousXFocus, &previousRevert);

  const FaceAndSize font = FontOf(state_.systemFont);
  Fl_Group::current(nullptr);
  auto* box = new MessageBoxWindow(Cp932ToUtf8(text != nullptr ? text : ""), font.face, font.size);
  const std::string title =
      Cp932ToUtf8(caption != nullptr ? caption : "\x83\x47\x83\x89\x81\x5B");  // エラー
  box->label(title.c_str());
  WindowRecord* ownerRecord = FindTopLevel(owner);
  // The box carries the class of the window it belongs to (the program's, as it registered it),
  // so that the window manager groups the two; a box of no window carries the program's first.
  const ClassRecord* boxClass = ownerRecord != nullptr && ownerRecord->windowClass != nullptr
                                    ? ownerRecord->windowClass
                                : state_.classes.empty() ? nullptr
                                                         : state_.classes.front().get();
  if (boxClass != nullptr) box->xclass(boxClass->name.c_str());
  if (ownerRecord != nullptr && ownerRecord->window != nullptr) {
    const TopWindow* ownerWindow = ownerRecord->window;
    box->position(ownerWindow->x() + (ownerWindow->w() - box->w()) / 2,
                  ownerWindow->y() + (ownerWindow->h() - box->h()) / 2);
  } else {
    box->position((DisplayWidth(fl_display, fl_screen) - box->w()) / 2,
                  (DisplayHeight(fl_display, fl_screen) - box->h()) / 2);
  }
  box->show();
  if (!box->visible()) {
    // FLTK guesses that a box whose owner is not shown stays hidden; it is shown all the same.
    box->set_visible();
    box->redraw();
  }
  const Window boxXid = fl_xid(box);
  if (ownerRecord != nullptr && ownerRecord->xid != 0) {
    XSetTransientForHint(fl_display, boxXid, ownerRecord->xid);
  }
  MarkAsOurs(boxXid);
  const Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(fl_display, boxXid, XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False),
                  XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
  Fl::focus(box->okButton());
  box->okButton()->redraw();
  XSync(fl_display, False);
  const bool managed = Fl_X::ewmh_supported() != 0;
  if (!managed) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(fl_display, boxXid, &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      XSetInputFocus(fl_display, boxXid, RevertToPointerRoot, CurrentTime);
    }
  } else {
    Activate(boxXid);
  }

  state_.openBoxes.emplace_back(ownerRecord, box);
  while (!box->dismissed() && box->shown()) Fl::wait();
  state_.openBoxes.pop_back();

  box->hide();
  delete box;
  if (managed) {
    state_.focusSettling = true;
    Fl::remove_timeout(EndFocusSettling, this);
    Fl::add_timeout(1.5, EndFocusSettling, this);
  }
  if (!managed && previousXFocus != 0) {
    XSetInputFocus(fl_display, previousXFocus, previousRevert, CurrentTime);
  }
  if (IsLiveWidget(previousFocus)) {
    Fl::focus(previousFocus);
    previousFocus->handle(FL_FOCUS);
    previousFocus->redraw();
  }
  Fl::flush();
  --state_.modalDepth;
  return IDOK;
}

HWND FltkBackend::GetWindow(HWND window, UINT command) {
  WindowRecord* owner = FindTopLevel(window);
  if (command != GW_ENABLEDPOPUP || owner == nullptr) return nullptr;
  for (auto open = state_.openBoxes.rbegin(); open != state_.openBoxes.rend(); ++open) {
    if (open->first == owner && !open->second->dismissed())
      return reinterpret_cast<HWND>(open->second);
  }
  return window;
}

BOOL FltkBackend::EndDialog(HWND box, std::intptr_t) {
  for (const auto& [owner, open] : state_.openBoxes) {
    if (reinterpret_cast<HWND>(open) != box || open->dismissed()) continue;
    open->End();  // its loop ends once the event being handled now has been
    return 1;
  }
  return 0;
}

}  // namespace quindo::fltk
