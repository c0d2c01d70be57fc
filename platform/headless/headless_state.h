// The records behind the in-memory backend, shared by its files: the main window and its
// controls, the kept surface, the message boxes, the loop's state and the named objects. Only
// platform/headless/ includes it; tests read the backend through headless_backend.h.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/emulation.h"
#include "platform/headless/headless_backend.h"

namespace quindo::headless {

// Every handle this process hands out, whichever backend made it: a 32-bit value, so that a
// window handle survives HandleToULong/ULongToHandle.
inline std::atomic<std::uint32_t> g_nextHandle{0x00010000};

inline std::uintptr_t NextHandleValue() {
  std::uint32_t value = g_nextHandle.fetch_add(4);
  while (value == 0) value = g_nextHandle.fetch_add(4);
  return value;
}

template <typename Handle>
inline Handle NewHandle() {
  return reinterpret_cast<Handle>(NextHandleValue());
}

template <typename Handle>
inline std::uintptr_t HandleValue(Handle handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}

inline bool IsEdit(const ControlRecord& control) { return control.className == "EDIT"; }

// A control the user can reach with the mouse or the keyboard.
inline bool Usable(const ControlRecord& control) {
  return (control.style & WS_VISIBLE) != 0 && (control.style & WS_DISABLED) == 0;
}

struct NamedObject {
  std::vector<unsigned char> bytes;
  std::string name;  // empty for an unnamed object
  int handles = 0;   // the name goes once none is left, though a view keeps the bytes
};

class NamedObjectSpace {
 public:
  std::map<std::string, std::weak_ptr<NamedObject>> objects;
  std::vector<HeadlessBackend*> members;  // whose main windows another member can reach

  void Leave(HeadlessBackend* backend) {
    members.erase(std::remove(members.begin(), members.end(), backend), members.end());
  }
};

struct HeadlessBackend::State {
  struct WindowClass {
    std::string name;
    WNDPROC procedure = nullptr;
    UINT style = 0;
    HBRUSH background = nullptr;
  };

  struct MainWindowRecord {
    bool exists = false;
    bool destroying = false;
    HWND handle = nullptr;
    std::string title;
    std::string className;
    WNDPROC procedure = nullptr;
    UINT classStyle = 0;
    HBRUSH background = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    int width = 0, height = 0;
    WindowPosition position;
    bool topMost = false;
    bool minimised = false;
    bool paintPending = false;
    bool erasePending = false;
    bool paintOffered = false;  // WM_PAINT for the current invalidation was handed out
    HDC windowDc = nullptr;
  };

  struct DeviceContext {
    HDC handle = nullptr;
    SurfaceState state;
    HGDIOBJ brush = nullptr;
  };

  struct Fill {
    RECT rect;
    COLORREF colour = 0;
  };

  struct Mapping {
    HANDLE handle = nullptr;
    std::shared_ptr<NamedObject> object;
  };

  struct View {
    unsigned char* data = nullptr;
    std::size_t size = 0;
    std::shared_ptr<NamedObject> object;
  };

  HeadlessBackend* self = nullptr;
  Options options;
  HINSTANCE module = nullptr;
  std::map<std::uintptr_t, HICON> icons;
  std::map<std::uintptr_t, HCURSOR> cursors;

  std::vector<WindowClass> classes;
  MainWindowRecord main;
  std::vector<ControlRecord> controls;
  int focus = 0;

  std::vector<DeviceContext> dcs;
  std::vector<SurfaceOp> ops;
  std::vector<VisibleText> texts;
  std::vector<Fill> fills;
  std::vector<FontRecord> fonts;
  std::string programTexts;  // the recorder has no faces: it only keeps what it was told
  std::vector<HGDIOBJ> fontHandles;
  std::vector<BrushRecord> brushes;
  std::vector<HGDIOBJ> brushHandles;

  std::map<std::uintptr_t, PopupMenuRecord> menus;  // by handle, until destroyed
  std::vector<PopupMenuRecord> shownMenus;
  std::function<std::uintptr_t(const PopupMenuRecord&)> menuHandler;
  emulation::GlobalMemory globals{NextHandleValue};
  bool clipboardOpen = false;
  HWND clipboardOwner = nullptr;
  std::optional<std::string> clipboardText;
  DWORD clipboardSequence = 1;
  int menuDepth = 0;       // TrackPopupMenu runs
  bool menuEnded = false;  // EndMenu ended the menu open now
  int redrawRequests = 0;

  std::vector<MessageBoxRecord> boxes;
  int openBoxes = 0;
  // The boxes open now, innermost last: each one's handle and its index in `boxes`.
  std::vector<std::pair<HWND, std::size_t>> boxStack;

  // A message another instance sent (SendMessageTimeoutA), with a copy of what it carried.
  struct SentMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    std::uintptr_t dwData = 0;
    std::vector<unsigned char> bytes;
    std::uint64_t serial = 0;
    bool awaited = false;  // the sender waits for the answer (Options::whileSendWaits)
  };
  std::vector<SentMessage> sentToUs;
  std::map<std::uint64_t, LRESULT> answers;  // by serial: what the procedure gave a sent message
  DWORD processId = 0;
  std::function<void(const MessageBoxRecord&)> boxHandler;

  std::vector<ForeignCall> foreignCalls;
  int raisedCount = 0;
  std::vector<UINT> dispatched;
  std::vector<MSG> dispatchedDetails;
  std::optional<int> quitCode;
  bool quitQueued = false;

  std::shared_ptr<NamedObjectSpace> space;
  std::vector<Mapping> mappings;
  std::vector<View> views;
  DWORD lastError = ERROR_SUCCESS;

  // --- Windows and controls (headless_windows.cpp; the focus in headless_events.cpp, the calls
  // into the main procedure in headless_loop.cpp) --------------------------------------------

  bool IsMain(HWND window) const {
    return main.exists && window != nullptr && window == main.handle;
  }

  const WindowClass* FindClass(std::string_view name) const;
  ControlRecord* ControlByHandle(HWND window);
  ControlRecord* ControlById(int id);
  RECT Client() const;

  // The screen point of a client point: the window's position plus its left frame and caption.
  POINT ClientToScreen(int x, int y) const;

  // Sends a message to the main procedure, as every path into it does.
  LRESULT CallMain(UINT message, WPARAM wParam, LPARAM lParam);

  void Notify(int id, UINT code, HWND control);

  // Moves the keyboard focus to control `target` (0: to no control). A field that loses it
  // hears EN_KILLFOCUS, a field that gains it EN_SETFOCUS; a handler may move the focus again
  // meanwhile, and the move then goes on from wherever it is.
  void MoveFocus(int target);

  // Gives field `id` the focus as a click into it would; true when it holds the focus then.
  bool FocusForInput(int id);

  void Invalidate();
  void SetVisible(bool visible);
  void ApplyShow(int command);
  void ApplyPosition(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

  // The live main window of another instance of the same session with this handle, if any.
  State* OwnerOf(HWND window);
  // Records `call` as made on `window` of another instance, and gives that instance, if any.
  State* RecordForeignCall(ForeignCall call, HWND window) {
    call.window = static_cast<std::uint32_t>(HandleValue(window));
    foreignCalls.push_back(call);
    return OwnerOf(window);
  }

  void ResetWindow();

  // Hands the main procedure every message other instances sent, oldest first
  // (headless_instances.cpp).
  void DeliverSentMessages();

  // --- The surface (headless_surface.cpp) -----------------------------------------------------

  DeviceContext* FindDc(HDC dc);

  // Sets one value of a DC's state and logs `op`; the previous value, or nothing for a DC
  // that is not one of this window's.
  template <typename Value>
  std::optional<Value> ChangeState(HDC dc, Value SurfaceState::*field, Value value,
                                   const SurfaceOp& op) {
    DeviceContext* d = FindDc(dc);
    if (d == nullptr) return std::nullopt;
    const Value previous = d->state.*field;
    d->state.*field = value;
    ops.push_back(op);
    return previous;
  }

  std::optional<std::size_t> FontIndex(HGDIOBJ object) const;
  std::optional<std::size_t> BrushIndex(HGDIOBJ object) const;

  // The colour a brush paints with: a live solid brush, or a system colour index plus one.
  std::optional<COLORREF> BrushColour(HBRUSH brush) const;

  void PaintFill(const RECT& rect, COLORREF colour);

  // Sends WM_ERASEBKGND with `dc` when the update region still needs erasing; true when the
  // procedure (or DefWindowProcA with the class brush) erased it.
  bool EraseIfPending(HDC dc);

  // --- Named objects (headless_named_object.cpp) ----------------------------------------------

  std::shared_ptr<NamedObject> MappedObject(HANDLE mapping) const;
  // One handle of `mapping`'s object is closed; the last one takes its name away.
  void ReleaseHandle(const Mapping& mapping);
  const View* ViewHolding(const void* address) const;
  void JoinSpace(std::shared_ptr<NamedObjectSpace> next);
};

}  // namespace quindo::headless
