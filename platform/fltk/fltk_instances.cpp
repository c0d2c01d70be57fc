// Another instance's window on X: whether a window is one of the program's, the process behind
// it, its asynchronous show, and WM_COPYDATA between instances. X carries no window message from
// one client to another, so WM_COPYDATA goes through the server: the sender puts the bytes in a
// property of its own window and announces them with a client message to the receiver's window;
// the receiver takes (and deletes) the property, hands its procedure WM_COPYDATA and answers
// with a client message carrying the procedure's result. The sender waits for that answer
// only as long as it was told, taking requests to its own windows meanwhile, as a Windows thread
// takes sent messages while it waits in SendMessageTimeout.
#include "platform/fltk/fltk_backend_impl.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace quindo::fltk {
namespace {

// The most bytes one request may carry: a Windows command line is at most 32767 characters.
constexpr long kMostCopyDataBytes = 1 << 17;
constexpr int kTagBytes = 8;

Atom RequestAtom() { return XInternAtom(fl_display, "_QUINDO_COPYDATA", False); }
Atom AnswerAtom() { return XInternAtom(fl_display, "_QUINDO_COPYDATA_ANSWER", False); }

void SendClientMessage(Window target, Atom type, long d0, long d1) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = d0;
  event.xclient.data.l[1] = d1;
  // No event mask: the event goes to the client that made the window.
  XSendEvent(fl_display, target, False, NoEventMask, &event);
}

struct WaitFor {
  FltkBackend* backend;
  Window sender;
  long serial;
  Atom request, answer;
};

}  // namespace

bool FltkBackend::OfOurClass(unsigned long xid) const {
  XClassHint hint{};
  if (xid == 0 || XGetClassHint(fl_display, xid, &hint) == 0) return false;
  bool ours = false;
  for (const auto& windowClass : state_.classes) {
    if (hint.res_class != nullptr && windowClass->name == hint.res_class) ours = true;
  }
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return ours;
}

BOOL FltkBackend::ShowWindowAsync(HWND window, int command) {
  // Requests to the X server never wait for the window's own client.
  return ShowWindow(window, command);
}

DWORD FltkBackend::GetWindowThreadProcessId(HWND window, DWORD* processId) {
  const WindowRecord* record = Find(window);
  if (record == nullptr) return 0;
  DWORD process = 0;
  if (record->kind != WindowKind::Foreign) {
    process = static_cast<DWORD>(getpid());
  } else {
    const std::vector<long> pid = CardinalsOf(record->xid, "_NET_WM_PID");
    if (pid.size() == 1) process = static_cast<DWORD>(pid.front());
  }
  if (processId != nullptr) *processId = process;
  return process;  // one thread per process: its number is the process's
}

BOOL FltkBackend::AllowSetForegroundWindow(DWORD processId) {
  // X has no foreground lock to lift: the raise itself asks the window manager to activate the
  // window as for the user's own action (ForeignToFront).
  return processId != 0 ? 1 : 0;
}

LRESULT FltkBackend::SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT, UINT timeoutMs, std::uintptr_t* result) {
  WindowRecord* target = Find(window);
  if (target == nullptr) return 0;
  if (target->kind != WindowKind::Foreign && message != WM_COPYDATA) {
    const LRESULT answer = SendMessageA(window, message, wParam, lParam);
    if (result != nullptr) *result = static_cast<std::uintptr_t>(answer);
    return 1;
  }
  const WindowRecord* sender = FindTopLevel(reinterpret_cast<HWND>(wParam));
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (message != WM_COPYDATA || sender == nullptr || sender->xid == 0 || data == nullptr ||
      data->cbData > kMostCopyDataBytes || (data->cbData != 0 && data->lpData == nullptr)) {
    return 0;
  }
  // Even to a window of this process the request goes through the server, the one way there is.
  std::vector<unsigned char> bytes(kTagBytes + data->cbData);
  for (int i = 0; i < kTagBytes; ++i) {
    bytes[static_cast<std::size_t>(i)] =
        static_cast<unsigned char>((static_cast<std::uint64_t>(data->dwData) >> (8 * i)) & 0xFF);
  }
  if (data->cbData != 0) std::memcpy(bytes.data() + kTagBytes, data->lpData, data->cbData);
  const Atom request = RequestAtom();
  XChangeProperty(fl_display, sender->xid, request, request, 8, PropModeReplace, bytes.data(),
                  static_cast<int>(bytes.size()));
  const long serial = ++state_.copyDataSerial;
  SendClientMessage(target->xid, request, static_cast<long>(sender->xid), serial);
  XFlush(fl_display);

  WaitFor wanted{this, sender->xid, serial, request, AnswerAtom()};
  const auto matches = [](Display*, XEvent* event, XPointer argument) -> Bool {
    const auto* w = reinterpret_cast<const WaitFor*>(argument);
    if (event->type != ClientMessage || event->xclient.format != 32) return False;
    if (event->xclient.message_type == w->request) return True;
    return event->xclient.message_type == w->answer && event->xclient.window == w->sender &&
                   event->xclient.data.l[1] == w->serial
               ? True
               : False;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    XEvent event;
    while (XCheckIfEvent(fl_display, &event, matches, reinterpret_cast<XPointer>(&wanted))) {
      if (event.xclient.message_type == wanted.request) {
        TakeCopyData(event);
        continue;
      }
      if (result != nullptr) *result = static_cast<std::uintptr_t>(event.xclient.data.l[0]);
      return 1;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd connection{ConnectionNumber(fl_display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
  }
  // Not answered in time: the bytes go, so that a receiver that wakes later finds nothing.
  XDeleteProperty(fl_display, sender->xid, request);
  XFlush(fl_display);
  return 0;
}

bool FltkBackend::TakeCopyData(const XEvent& event) {
  const Atom request = RequestAtom();
  if (event.type != ClientMessage || event.xclient.message_type != request ||
      event.xclient.format != 32) {
    return false;
  }
  const auto sender = static_cast<Window>(event.xclient.data.l[0]);
  const long serial = event.xclient.data.l[1];
  WindowRecord* receiver = nullptr;
  for (const auto& [key, record] : state_.windows) {
    if (record->kind == WindowKind::TopLevel && record->xid == event.xclient.window &&
        !record->destroyed) {
      receiver = record.get();
    }
  }
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* property = nullptr;
  const bool read =
      receiver != nullptr &&
      XGetWindowProperty(fl_display, sender, request, 0, kMostCopyDataBytes / 4 + 3, True, request,
                         &type, &format, &count, &after, &property) == Success;
  LRESULT answer = 0;
  if (read && property != nullptr && type == request && format == 8 && after == 0 &&
      count >= static_cast<unsigned long>(kTagBytes)) {
    const std::vector<unsigned char> bytes(property, property + count);
    std::uint64_t tag = 0;
    for (int i = 0; i < kTagBytes; ++i) {
      tag |= static_cast<std::uint64_t>(bytes[static_cast<std::size_t>(i)]) << (8 * i);
    }
    COPYDATASTRUCT data;
    data.dwData = static_cast<std::uintptr_t>(tag);
    data.cbData = static_cast<DWORD>(bytes.size() - kTagBytes);
    data.lpData = data.cbData != 0 ? bytes.data() + kTagBytes : nullptr;
    answer = Deliver(*receiver, WM_COPYDATA,
                     reinterpret_cast<WPARAM>(ULongToHandle(static_cast<std::uint32_t>(sender))),
                     reinterpret_cast<LPARAM>(&data));
  }
  if (property != nullptr) XFree(property);
  SendClientMessage(sender, AnswerAtom(), static_cast<long>(answer), serial);
  XFlush(fl_display);
  return true;
}

}  // namespace quindo::fltk
