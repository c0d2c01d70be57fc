#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/text_encoding.h"

namespace quindo::headless {
namespace {

// Values of the Win32 vocabulary that the shell does not name but a window answers to.
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr int GWL_ID = -12;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD ES_READONLY = 0x0800;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_RESTORE = 9;
constexpr int SW_FORCEMINIMIZE = 11;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNTEXT = 18;

// What a fixed frame with a caption takes from the outer size of a top-level window.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 39;
// Where and how large a window made with CW_USEDEFAULT starts.
constexpr int kDefaultX = 24;
constexpr int kDefaultY = 24;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr std::size_t kLargestNamedObject = 1 << 20;
// A handler that keeps pulling the focus back cannot hold a focus change in a loop for ever.
constexpr int kFocusRounds = 32;

// Every handle this process hands out, whichever backend made it: a 32-bit value, so that a
// window handle survives HandleToULong/ULongToHandle.
std::atomic<std::uint32_t> g_nextHandle{0x00010000};

std::uintptr_t NextHandleValue() {
  std::uint32_t value = g_nextHandle.fetch_add(4);
  while (value == 0) value = g_nextHandle.fetch_add(4);
  return value;
}

template <typename Handle>
Handle NewHandle() {
  return reinterpret_cast<Handle>(NextHandleValue());
}

template <typename Handle>
std::uintptr_t HandleValue(Handle handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameClassName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool IsControlClass(std::string_view name) {
  return SameClassName(name, "EDIT") || SameClassName(name, "STATIC") ||
         SameClassName(name, "BUTTON");
}

bool IsEdit(const ControlRecord& control) { return control.className == "EDIT"; }
bool IsButton(const ControlRecord& control) { return control.className == "BUTTON"; }

// A control the user can reach with the mouse or the keyboard.
bool Usable(const ControlRecord& control) {
  return (control.style & WS_VISIBLE) != 0 && (control.style & WS_DISABLED) == 0;
}

std::string TextOf(LPARAM text) {
  const char* p = reinterpret_cast<const char*>(text);
  return p ? std::string(p) : std::string();
}

// An edit control keeps its text in Unicode, as the real ones do: a byte that is no cp932
// character comes back as "?", a character with two codes as the one Unicode gives back.
std::string AsEditHoldsIt(std::string_view cp932) { return Utf8ToCp932(Cp932ToUtf8(cp932)); }

// The length in bytes of the cp932 character that starts at `pos`: two for a lead byte with a
// byte after it, else one.
std::size_t Cp932CharLength(std::string_view text, std::size_t pos) {
  const unsigned char lead = static_cast<unsigned char>(text[pos]);
  const bool doubleLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  return (doubleLead && pos + 1 < text.size()) ? 2 : 1;
}

std::vector<std::string_view> SplitCp932(std::string_view text) {
  std::vector<std::string_view> chars;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = Cp932CharLength(text, pos);
    chars.push_back(text.substr(pos, length));
    pos += length;
  }
  return chars;
}

// Whether an edit control with `style` takes `character` from the keyboard: a field with
// ES_NUMBER takes digits and the decimal point, so that decimals can be typed.
bool AcceptsTyped(DWORD style, std::string_view character) {
  if ((style & ES_NUMBER) == 0) return true;
  return character.size() == 1 && ((character[0] >= '0' && character[0] <= '9') || character[0] == '.');
}

bool Holds(const RECT& r, int x, int y) {
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

bool Contains(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
         inner.bottom <= outer.bottom;
}

struct NamedObject {
  std::vector<unsigned char> bytes;
};

}  // namespace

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
  std::vector<HGDIOBJ> fontHandles;
  std::vector<BrushRecord> brushes;
  std::vector<HGDIOBJ> brushHandles;

  std::vector<MessageBoxRecord> boxes;
  int openBoxes = 0;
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

  // --- Windows and controls ------------------------------------------------------------------

  bool IsMain(HWND window) const { return main.exists && window != nullptr && window == main.handle; }

  const WindowClass* FindClass(std::string_view name) const {
    for (const WindowClass& c : classes) {
      if (SameClassName(c.name, name)) return &c;
    }
    return nullptr;
  }

  ControlRecord* ControlByHandle(HWND window) {
    if (window == nullptr) return nullptr;
    for (ControlRecord& c : controls) {
      if (c.handle == window) return &c;
    }
    return nullptr;
  }

  ControlRecord* ControlById(int id) {
    if (id == 0) return nullptr;
    for (ControlRecord& c : controls) {
      if (c.id == id) return &c;
    }
    return nullptr;
  }

  RECT Client() const {
    RECT r;
    r.right = std::max(0, main.width - kFrameWidth);
    r.bottom = std::max(0, main.height - kFrameHeight);
    return r;
  }

  // Sends a message to the main procedure, as every path into it does.
  LRESULT CallMain(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!main.exists) return 0;
    const HWND window = main.handle;
    const WNDPROC procedure = main.procedure;
    dispatched.push_back(message);
    MSG record;
    record.hwnd = window;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    dispatchedDetails.push_back(record);
    return procedure ? procedure(window, message, wParam, lParam) : 0;
  }

  void Notify(int id, UINT code, HWND control) {
    CallMain(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
             reinterpret_cast<LPARAM>(control));
  }

  // Moves the keyboard focus to control `target` (0: to no control). A field that loses it
  // hears EN_KILLFOCUS, a field that gains it EN_SETFOCUS; a handler may move the focus again
  // meanwhile, and the move then goes on from wherever it is.
  void MoveFocus(int target) {
    for (int round = 0; round < kFocusRounds; ++round) {
      if (!main.exists || focus == target) return;
      const ControlRecord* old = ControlById(focus);
      focus = 0;
      if (old != nullptr && IsEdit(*old)) {
        Notify(old->id, EN_KILLFOCUS, old->handle);
        continue;
      }
      const ControlRecord* next = ControlById(target);
      if (next == nullptr) return;
      focus = target;
      if (IsEdit(*next)) Notify(next->id, EN_SETFOCUS, next->handle);
      return;
    }
  }

  // Gives field `id` the focus as a click into it would; true when it holds the focus then.
  bool FocusForInput(int id) {
    const ControlRecord* field = main.exists ? ControlById(id) : nullptr;
    if (field == nullptr || !IsEdit(*field) || !Usable(*field)) return false;
    if (focus != id) MoveFocus(id);
    return main.exists && focus == id && ControlById(id) != nullptr;
  }

  void Invalidate() {
    main.paintPending = true;
    main.erasePending = true;
    main.paintOffered = false;
  }

  void SetVisible(bool visible) {
    if (visible && !main.position.visible) Invalidate();
    main.position.visible = visible;
  }

  void ApplyShow(int command) {
    switch (command) {
      case SW_HIDE:
        SetVisible(false);
        return;
      case SW_SHOWMINIMIZED:
      case SW_MINIMIZE:
      case SW_SHOWMINNOACTIVE:
      case SW_FORCEMINIMIZE:
        main.minimised = true;
        SetVisible(true);
        return;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
        if (main.minimised) Invalidate();
        main.minimised = false;
        SetVisible(true);
        return;
      default:
        SetVisible(true);
        return;
    }
  }

  void ApplyPosition(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if ((flags & SWP_NOMOVE) == 0) {
      main.position.x = x;
      main.position.y = y;
    }
    if ((flags & SWP_NOSIZE) == 0) {
      main.width = std::max(0, cx);
      main.height = std::max(0, cy);
    }
    if ((flags & SWP_NOZORDER) == 0) {
      if (insertAfter == HWND_TOPMOST) main.topMost = true;
      if (insertAfter == HWND_NOTOPMOST) main.topMost = false;
    }
    if ((flags & SWP_SHOWWINDOW) != 0) SetVisible(true);
    if ((flags & SWP_HIDEWINDOW) != 0) SetVisible(false);
  }

  // The live main window of another instance of the same session with this handle, if any.
  State* OwnerOf(HWND window) {
    if (!space || window == nullptr) return nullptr;
    for (HeadlessBackend* member : space->members) {
      if (member == self) continue;
      State& other = *member->state_;
      if (other.IsMain(window)) return &other;
    }
    return nullptr;
  }

  void ResetWindow() {
    main.exists = false;
    main.destroying = false;
    main.position.visible = false;
    main.minimised = false;
    main.paintPending = main.erasePending = main.paintOffered = false;
    controls.clear();
    focus = 0;
    dcs.clear();
    main.windowDc = nullptr;
  }

  // --- The surface ---------------------------------------------------------------------------

  DeviceContext* FindDc(HDC dc) {
    if (dc == nullptr) return nullptr;
    for (DeviceContext& d : dcs) {
      if (d.handle == dc) return &d;
    }
    return nullptr;
  }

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

  std::optional<std::size_t> FontIndex(HGDIOBJ object) const {
    for (std::size_t i = 0; i < fontHandles.size(); ++i) {
      if (fontHandles[i] == object) return i;
    }
    return std::nullopt;
  }

  std::optional<std::size_t> BrushIndex(HGDIOBJ object) const {
    for (std::size_t i = 0; i < brushHandles.size(); ++i) {
      if (brushHandles[i] == object) return i;
    }
    return std::nullopt;
  }

  // The colour a brush paints with: a live solid brush, or a system colour index plus one.
  std::optional<COLORREF> BrushColour(HBRUSH brush) const {
    if (const auto index = BrushIndex(brush)) {
      if (brushes[*index].deleted) return std::nullopt;
      return brushes[*index].colour;
    }
    if (HandleValue(brush) == static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)) {
      return options.buttonFace;
    }
    return std::nullopt;
  }

  void PaintFill(const RECT& rect, COLORREF colour) {
    SurfaceOp op;
    op.kind = SurfaceOpKind::FillRect;
    op.rect = rect;
    op.colour = colour;
    ops.push_back(op);
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [&](const VisibleText& t) { return Holds(rect, t.x, t.y); }),
                texts.end());
    fills.erase(std::remove_if(fills.begin(), fills.end(),
                               [&](const Fill& f) { return Contains(rect, f.rect); }),
                fills.end());
    fills.push_back(Fill{rect, colour});
  }

  // Sends WM_ERASEBKGND with `dc` when the update region still needs erasing; true when the
  // procedure (or DefWindowProcA with the class brush) erased it.
  bool EraseIfPending(HDC dc) {
    if (!main.erasePending) return true;
    main.erasePending = false;
    return CallMain(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
  }

  // --- Named objects -------------------------------------------------------------------------

  std::shared_ptr<NamedObject> MappedObject(HANDLE mapping) const {
    for (const Mapping& m : mappings) {
      if (m.handle == mapping) return m.object;
    }
    return nullptr;
  }

  const View* ViewHolding(const void* address) const {
    const auto* p = static_cast<const unsigned char*>(address);
    for (const View& v : views) {
      if (p >= v.data && p < v.data + v.size) return &v;
    }
    return nullptr;
  }

  void JoinSpace(std::shared_ptr<NamedObjectSpace> next) {
    if (space) space->Leave(self);
    space = std::move(next);
    space->members.push_back(self);
  }
};

HeadlessBackend::HeadlessBackend(Options options) : state_(std::make_unique<State>()) {
  state_->self = this;
  state_->options = std::move(options);
  state_->module = NewHandle<HINSTANCE>();
  state_->JoinSpace(std::make_shared<NamedObjectSpace>());
}

HeadlessBackend::~HeadlessBackend() {
  if (state_->space) state_->space->Leave(this);
}

// --- What a test reads ---------------------------------------------------------------------

HWND HeadlessBackend::MainWindow() const { return state_->main.exists ? state_->main.handle : nullptr; }
bool HeadlessBackend::MainWindowExists() const { return state_->main.exists; }
std::string HeadlessBackend::WindowTitle() const { return state_->main.title; }
std::string HeadlessBackend::WindowClassName() const { return state_->main.className; }
WindowPosition HeadlessBackend::Position() const { return state_->main.position; }
const std::vector<ControlRecord>& HeadlessBackend::Controls() const { return state_->controls; }

const ControlRecord* HeadlessBackend::Control(int id) const {
  for (const ControlRecord& c : state_->controls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

const std::vector<SurfaceOp>& HeadlessBackend::SurfaceOps() const { return state_->ops; }
void HeadlessBackend::ClearSurfaceOps() { state_->ops.clear(); }

SurfaceState HeadlessBackend::Surface() const {
  for (const State::DeviceContext& d : state_->dcs) {
    if (d.handle == state_->main.windowDc) return d.state;
  }
  return SurfaceState{};
}

std::vector<VisibleText> HeadlessBackend::VisibleTexts() const { return state_->texts; }

std::optional<VisibleText> HeadlessBackend::TextAt(int x, int y) const {
  for (const VisibleText& t : state_->texts) {
    if (t.x == x && t.y == y) return t;
  }
  return std::nullopt;
}

std::optional<COLORREF> HeadlessBackend::FillColourAt(int x, int y) const {
  for (auto it = state_->fills.rbegin(); it != state_->fills.rend(); ++it) {
    if (Holds(it->rect, x, y)) return it->colour;
  }
  return std::nullopt;
}

const std::vector<MessageBoxRecord>& HeadlessBackend::MessageBoxes() const { return state_->boxes; }
bool HeadlessBackend::MessageBoxOpen() const { return state_->openBoxes > 0; }
const std::vector<ForeignCall>& HeadlessBackend::ForeignCalls() const { return state_->foreignCalls; }
const std::vector<FontRecord>& HeadlessBackend::Fonts() const { return state_->fonts; }
const std::vector<BrushRecord>& HeadlessBackend::Brushes() const { return state_->brushes; }
const std::vector<UINT>& HeadlessBackend::DispatchedMessages() const { return state_->dispatched; }
std::optional<int> HeadlessBackend::QuitCode() const { return state_->quitCode; }
int HeadlessBackend::FocusedControl() const { return state_->focus; }

std::uint32_t HeadlessBackend::NamedObjectWord(const std::string& name) const {
  const auto found = state_->space->objects.find(name);
  if (found == state_->space->objects.end()) return 0;
  const std::shared_ptr<NamedObject> object = found->second.lock();
  if (!object) return 0;
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4 && i < object->bytes.size(); ++i) {
    word |= static_cast<std::uint32_t>(object->bytes[i]) << (8 * i);
  }
  return word;
}

const std::vector<MSG>& HeadlessBackend::DispatchedDetails() const { return state_->dispatchedDetails; }
RECT HeadlessBackend::ClientRect() const { return state_->Client(); }
bool HeadlessBackend::PaintPending() const { return state_->main.exists && state_->main.paintPending; }
bool HeadlessBackend::TopMost() const { return state_->main.topMost; }
bool HeadlessBackend::Minimised() const { return state_->main.minimised; }
int HeadlessBackend::RaisedCount() const { return state_->raisedCount; }

// --- Events --------------------------------------------------------------------------------

void HeadlessBackend::ClickButton(int id) {
  State& s = *state_;
  const ControlRecord* button = s.main.exists ? s.ControlById(id) : nullptr;
  if (button == nullptr || !IsButton(*button) || !Usable(*button)) return;
  s.MoveFocus(id);
  button = s.main.exists ? s.ControlById(id) : nullptr;
  if (button == nullptr) return;
  s.Notify(id, BN_CLICKED, button->handle);
}

void HeadlessBackend::FocusField(int id) {
  State& s = *state_;
  const ControlRecord* field = s.main.exists ? s.ControlById(id) : nullptr;
  if (field == nullptr || !IsEdit(*field) || !Usable(*field)) return;
  s.MoveFocus(id);
}

void HeadlessBackend::FocusNothing() { state_->MoveFocus(0); }

void HeadlessBackend::TypeText(int id, std::string_view text) {
  State& s = *state_;
  if (!s.FocusForInput(id)) return;
  for (const std::string_view character : SplitCp932(text)) {
    ControlRecord* field = s.main.exists && s.focus == id ? s.ControlById(id) : nullptr;
    if (field == nullptr || (field->style & ES_READONLY) != 0) return;
    if (!AcceptsTyped(field->style, character)) continue;
    field->text.append(character);
    s.Notify(id, EN_CHANGE, field->handle);
  }
}

void HeadlessBackend::PasteText(int id, std::string_view text) {
  State& s = *state_;
  if (!s.FocusForInput(id)) return;
  ControlRecord* field = s.ControlById(id);
  if ((field->style & ES_READONLY) != 0 || text.empty()) return;
  field->text.append(text);
  s.Notify(id, EN_CHANGE, field->handle);
}

void HeadlessBackend::ReplaceText(int id, std::string_view text, bool typed) {
  State& s = *state_;
  if (!s.FocusForInput(id)) return;
  ControlRecord* field = s.ControlById(id);
  if ((field->style & ES_READONLY) != 0) return;
  std::string replacement;
  if (typed) {
    for (const std::string_view character : SplitCp932(text)) {
      if (AcceptsTyped(field->style, character)) replacement.append(character);
    }
    // Typing over a selection replaces it with the first character taken; when every
    // character is refused the selection stays as it was.
    if (replacement.empty() && !text.empty()) return;
  } else {
    replacement.assign(text);
  }
  field->text = std::move(replacement);
  s.Notify(id, EN_CHANGE, field->handle);
}

void HeadlessBackend::PressAt(int x, int y) {
  state_->CallMain(WM_LBUTTONDOWN, MK_LBUTTON,
                   MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void HeadlessBackend::DoubleClickAt(int x, int y) {
  State& s = *state_;
  const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  s.CallMain(WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (!s.main.exists) return;
  s.CallMain((s.main.classStyle & CS_DBLCLKS) != 0 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN,
             MK_LBUTTON, at);
}

void HeadlessBackend::Expose() {
  State& s = *state_;
  if (!s.main.exists) return;
  s.Invalidate();
  s.main.paintOffered = true;
  s.CallMain(WM_PAINT, 0, 0);
}

void HeadlessBackend::RequestClose() { state_->CallMain(WM_CLOSE, 0, 0); }

void HeadlessBackend::PumpPending() {
  State& s = *state_;
  if (!s.main.exists || !s.main.paintPending || s.main.paintOffered) return;
  s.main.paintOffered = true;
  s.CallMain(WM_PAINT, 0, 0);
}

void HeadlessBackend::SetMessageBoxHandler(std::function<void(const MessageBoxRecord&)> handler) {
  state_->boxHandler = std::move(handler);
}

void HeadlessBackend::ShareNamedObjectsWith(HeadlessBackend& other) {
  if (&other == this) return;
  state_->JoinSpace(other.state_->space);
}

// --- Module, icons, system values ----------------------------------------------------------

HINSTANCE HeadlessBackend::GetModuleHandleA(const char*) { return state_->module; }

HICON HeadlessBackend::LoadIconA(HINSTANCE, std::uintptr_t iconId) {
  HICON& icon = state_->icons[iconId];
  if (icon == nullptr) icon = NewHandle<HICON>();
  return icon;
}

HCURSOR HeadlessBackend::LoadCursorA(HINSTANCE, std::uintptr_t cursorId) {
  HCURSOR& cursor = state_->cursors[cursorId];
  if (cursor == nullptr) cursor = NewHandle<HCURSOR>();
  return cursor;
}

int HeadlessBackend::GetSystemMetrics(int index) {
  if (index == SM_CXSCREEN) return state_->options.screenWidth;
  if (index == SM_CYSCREEN) return state_->options.screenHeight;
  return 0;
}

COLORREF HeadlessBackend::GetSysColor(int index) {
  switch (index) {
    case COLOR_BTNFACE:
      return state_->options.buttonFace;
    case COLOR_WINDOW:
      return 0x00FFFFFF;
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
    default:
      return 0x00000000;
  }
}

// --- Window classes and windows ------------------------------------------------------------

ATOM HeadlessBackend::RegisterClassExA(const WNDCLASSEXA* windowClass) {
  State& s = *state_;
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
      windowClass->lpszClassName[0] == '\0' || windowClass->lpfnWndProc == nullptr) {
    return 0;
  }
  const std::string name = windowClass->lpszClassName;
  if (IsControlClass(name) || s.FindClass(name) != nullptr) return 0;
  s.classes.push_back(State::WindowClass{name, windowClass->lpfnWndProc, windowClass->style,
                                         windowClass->hbrBackground});
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

HWND HeadlessBackend::CreateWindowExA(DWORD exStyle, const char* className, const char* windowName,
                                      DWORD style, int x, int y, int width, int height, HWND parent,
                                      HMENU menu, HINSTANCE, void*) {
  State& s = *state_;
  if (className == nullptr) return nullptr;
  const std::string name = className;

  if (IsControlClass(name)) {
    if (!s.IsMain(parent)) return nullptr;
    ControlRecord control;
    control.id = static_cast<int>(menu);
    control.className = SameClassName(name, "EDIT")     ? "EDIT"
                        : SameClassName(name, "STATIC") ? "STATIC"
                                                        : "BUTTON";
    control.text = windowName ? windowName : "";
    if (IsEdit(control)) control.text = AsEditHoldsIt(control.text);
    control.style = style;
    control.exStyle = exStyle;
    control.rect.left = x;
    control.rect.top = y;
    control.rect.right = x + width;
    control.rect.bottom = y + height;
    control.handle = NewHandle<HWND>();
    s.controls.push_back(control);
    return control.handle;
  }

  const State::WindowClass* windowClass = s.FindClass(name);
  if (windowClass == nullptr || parent != nullptr || s.main.exists) return nullptr;

  const HWND handle = NewHandle<HWND>();
  s.main = State::MainWindowRecord{};
  s.main.exists = true;
  s.main.handle = handle;
  s.main.title = windowName ? windowName : "";
  s.main.className = windowClass->name;
  s.main.procedure = windowClass->procedure;
  s.main.classStyle = windowClass->style;
  s.main.background = windowClass->background;
  s.main.style = style;
  s.main.exStyle = exStyle;
  const bool defaultPlace = x == CW_USEDEFAULT;
  s.main.position.x = defaultPlace ? kDefaultX : x;
  s.main.position.y = defaultPlace ? kDefaultY : y;
  const bool defaultSize = width == CW_USEDEFAULT;
  s.main.width = defaultSize ? kDefaultWidth : std::max(0, width);
  s.main.height = defaultSize ? kDefaultHeight : std::max(0, height);
  s.texts.clear();
  s.fills.clear();

  const LRESULT created = s.CallMain(WM_CREATE, 0, 0);
  if (!s.IsMain(handle)) return nullptr;
  if (created == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if ((style & WS_VISIBLE) != 0) s.SetVisible(true);
  return handle;
}

BOOL HeadlessBackend::DestroyWindow(HWND window) {
  State& s = *state_;
  if (s.IsMain(window)) {
    if (s.main.destroying) return 0;
    s.main.destroying = true;
    s.CallMain(WM_DESTROY, 0, 0);
    s.ResetWindow();
    return 1;
  }
  for (auto it = s.controls.begin(); it != s.controls.end(); ++it) {
    if (it->handle == window) {
      if (s.focus == it->id) s.focus = 0;
      s.controls.erase(it);
      return 1;
    }
  }
  return 0;
}

LRESULT HeadlessBackend::DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = *state_;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT:
      if (s.IsMain(window)) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
      }
      return 0;
    case WM_ERASEBKGND: {
      const auto colour = s.IsMain(window) ? s.BrushColour(s.main.background) : std::nullopt;
      if (!colour || s.FindDc(reinterpret_cast<HDC>(wParam)) == nullptr) return 0;
      s.PaintFill(s.Client(), *colour);
      return 1;
    }
    case WM_SETTEXT:
      if (s.IsMain(window)) {
        s.main.title = TextOf(lParam);
        return 1;
      }
      if (ControlRecord* control = s.ControlByHandle(window)) {
        control->text = IsEdit(*control) ? AsEditHoldsIt(TextOf(lParam)) : TextOf(lParam);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT HeadlessBackend::SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = *state_;
  if (s.IsMain(window)) return s.CallMain(message, wParam, lParam);
  ControlRecord* control = s.ControlByHandle(window);
  if (control == nullptr) return 0;
  switch (message) {
    case WM_SETTEXT: {
      if (IsEdit(*control)) {
        control->text = AsEditHoldsIt(TextOf(lParam));
        s.Notify(control->id, EN_CHANGE, control->handle);
      } else {
        control->text = TextOf(lParam);
      }
      return 1;
    }
    case WM_SETFONT:
      control->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(control->text.size());
    case WM_GETTEXT:
      return GetWindowTextA(window, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    default:
      return 0;
  }
}

HWND HeadlessBackend::GetDlgItem(HWND parent, int id) {
  State& s = *state_;
  if (!s.IsMain(parent)) return nullptr;
  const ControlRecord* control = s.ControlById(id);
  return control ? control->handle : nullptr;
}

int HeadlessBackend::GetWindowTextLengthA(HWND window) {
  State& s = *state_;
  if (s.IsMain(window)) return static_cast<int>(s.main.title.size());
  const ControlRecord* control = s.ControlByHandle(window);
  return control ? static_cast<int>(control->text.size()) : 0;
}

int HeadlessBackend::GetWindowTextA(HWND window, char* buffer, int bufferSize) {
  State& s = *state_;
  if (buffer == nullptr || bufferSize <= 0) return 0;
  const std::string* text = nullptr;
  if (s.IsMain(window)) {
    text = &s.main.title;
  } else if (const ControlRecord* control = s.ControlByHandle(window)) {
    text = &control->text;
  }
  if (text == nullptr) {
    buffer[0] = '\0';
    return 0;
  }
  const std::size_t copied = std::min(text->size(), static_cast<std::size_t>(bufferSize - 1));
  std::copy_n(text->data(), copied, buffer);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}

LONG HeadlessBackend::GetWindowLongA(HWND window, int index) {
  State& s = *state_;
  if (s.IsMain(window)) return index == GWL_STYLE ? static_cast<LONG>(s.main.style) : 0;
  const ControlRecord* control = s.ControlByHandle(window);
  if (control == nullptr) return 0;
  if (index == GWL_STYLE) return static_cast<LONG>(control->style);
  if (index == GWL_ID) return control->id;
  return 0;
}

LONG HeadlessBackend::SetWindowLongA(HWND window, int index, LONG value) {
  State& s = *state_;
  if (index != GWL_STYLE) return 0;
  DWORD* style = nullptr;
  if (s.IsMain(window)) {
    style = &s.main.style;
  } else if (ControlRecord* control = s.ControlByHandle(window)) {
    style = &control->style;
  }
  if (style == nullptr) return 0;
  const LONG previous = static_cast<LONG>(*style);
  *style = static_cast<DWORD>(value);
  return previous;
}

BOOL HeadlessBackend::SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                                   UINT flags) {
  State& s = *state_;
  if (s.IsMain(window)) {
    s.ApplyPosition(insertAfter, x, y, cx, cy, flags);
    return 1;
  }
  if (ControlRecord* control = s.ControlByHandle(window)) {
    const int width = control->rect.right - control->rect.left;
    const int height = control->rect.bottom - control->rect.top;
    if ((flags & SWP_NOMOVE) == 0) {
      control->rect.left = x;
      control->rect.top = y;
    }
    const int newWidth = (flags & SWP_NOSIZE) == 0 ? cx : width;
    const int newHeight = (flags & SWP_NOSIZE) == 0 ? cy : height;
    control->rect.right = control->rect.left + newWidth;
    control->rect.bottom = control->rect.top + newHeight;
    if ((flags & SWP_SHOWWINDOW) != 0) control->style |= WS_VISIBLE;
    if ((flags & SWP_HIDEWINDOW) != 0) control->style &= ~WS_VISIBLE;
    return 1;
  }
  ForeignCall call;
  call.kind = ForeignCall::SetWindowPos;
  call.window = HandleToULong(window);
  call.insertAfter = insertAfter;
  call.x = x;
  call.y = y;
  call.cx = cx;
  call.cy = cy;
  call.flags = flags;
  s.foreignCalls.push_back(call);
  State* owner = s.OwnerOf(window);
  if (owner == nullptr) return 0;
  owner->ApplyPosition(insertAfter, x, y, cx, cy, flags);
  ++owner->raisedCount;
  return 1;
}

BOOL HeadlessBackend::ShowWindow(HWND window, int command) {
  State& s = *state_;
  if (s.IsMain(window)) {
    const bool wasVisible = s.main.position.visible;
    s.ApplyShow(command);
    return wasVisible ? 1 : 0;
  }
  if (ControlRecord* control = s.ControlByHandle(window)) {
    const bool wasVisible = (control->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
      control->style &= ~WS_VISIBLE;
    } else {
      control->style |= WS_VISIBLE;
    }
    return wasVisible ? 1 : 0;
  }
  ForeignCall call;
  call.kind = ForeignCall::ShowWindow;
  call.window = HandleToULong(window);
  call.command = command;
  s.foreignCalls.push_back(call);
  State* owner = s.OwnerOf(window);
  if (owner == nullptr) return 0;
  const bool wasVisible = owner->main.position.visible;
  owner->ApplyShow(command);
  ++owner->raisedCount;
  return wasVisible ? 1 : 0;
}

std::uint32_t HeadlessBackend::HandleToULong(HWND window) {
  return static_cast<std::uint32_t>(HandleValue(window));
}

HWND HeadlessBackend::ULongToHandle(std::uint32_t value) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

// --- GDI -----------------------------------------------------------------------------------

HDC HeadlessBackend::GetDC(HWND window) {
  State& s = *state_;
  if (!s.IsMain(window)) return nullptr;
  if (s.main.windowDc == nullptr) {
    s.main.windowDc = NewHandle<HDC>();
    s.dcs.push_back(State::DeviceContext{s.main.windowDc, SurfaceState{}, nullptr});
  }
  return s.main.windowDc;
}

HFONT HeadlessBackend::CreateFontIndirectA(const LOGFONTA* logFont) {
  State& s = *state_;
  if (logFont == nullptr) return nullptr;
  FontRecord record;
  record.logFont = *logFont;
  record.logFont.lfFaceName[sizeof record.logFont.lfFaceName - 1] = '\0';
  const HFONT handle = NewHandle<HFONT>();
  s.fonts.push_back(record);
  s.fontHandles.push_back(handle);
  return handle;
}

HBRUSH HeadlessBackend::CreateSolidBrush(COLORREF colour) {
  State& s = *state_;
  const HBRUSH handle = NewHandle<HBRUSH>();
  s.brushes.push_back(BrushRecord{colour & 0x00FFFFFF, false});
  s.brushHandles.push_back(handle);
  return handle;
}

BOOL HeadlessBackend::DeleteObject(HGDIOBJ object) {
  State& s = *state_;
  if (const auto index = s.FontIndex(object)) {
    if (s.fonts[*index].deleted) return 0;
    s.fonts[*index].deleted = true;
    return 1;
  }
  if (const auto index = s.BrushIndex(object)) {
    if (s.brushes[*index].deleted) return 0;
    s.brushes[*index].deleted = true;
    return 1;
  }
  return 0;
}

HGDIOBJ HeadlessBackend::SelectObject(HDC dc, HGDIOBJ object) {
  State& s = *state_;
  State::DeviceContext* d = s.FindDc(dc);
  if (d == nullptr) return nullptr;
  HGDIOBJ previous = nullptr;
  if (const auto index = s.FontIndex(object)) {
    if (s.fonts[*index].deleted) return nullptr;
    previous = d->state.font;
    d->state.font = object;
  } else if (const auto brush = s.BrushIndex(object)) {
    if (s.brushes[*brush].deleted) return nullptr;
    previous = d->brush;
    d->brush = object;
  } else {
    return nullptr;
  }
  SurfaceOp op;
  op.kind = SurfaceOpKind::SelectObject;
  op.object = object;
  s.ops.push_back(op);
  return previous;
}

COLORREF HeadlessBackend::SetTextColor(HDC dc, COLORREF colour) {
  SurfaceOp op;
  op.kind = SurfaceOpKind::SetTextColor;
  op.colour = colour;
  return state_->ChangeState(dc, &SurfaceState::textColour, colour, op).value_or(CLR_INVALID);
}

COLORREF HeadlessBackend::SetBkColor(HDC dc, COLORREF colour) {
  SurfaceOp op;
  op.kind = SurfaceOpKind::SetBkColor;
  op.colour = colour;
  return state_->ChangeState(dc, &SurfaceState::bkColour, colour, op).value_or(CLR_INVALID);
}

int HeadlessBackend::SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  SurfaceOp op;
  op.kind = SurfaceOpKind::SetBkMode;
  op.mode = mode;
  return state_->ChangeState(dc, &SurfaceState::bkMode, mode, op).value_or(0);
}

int HeadlessBackend::FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  State& s = *state_;
  if (s.FindDc(dc) == nullptr || rect == nullptr) return 0;
  const auto colour = s.BrushColour(brush);
  if (!colour) return 0;
  s.PaintFill(*rect, *colour);
  return 1;
}

BOOL HeadlessBackend::TextOutA(HDC dc, int x, int y, const char* text, int length) {
  State& s = *state_;
  const State::DeviceContext* d = s.FindDc(dc);
  if (d == nullptr || length < 0 || (text == nullptr && length > 0)) return 0;
  SurfaceOp op;
  op.kind = SurfaceOpKind::TextOut;
  op.x = x;
  op.y = y;
  if (length > 0) op.text.assign(text, static_cast<std::size_t>(length));
  op.textColour = d->state.textColour;
  op.bkColour = d->state.bkColour;
  op.bkMode = d->state.bkMode;
  op.font = d->state.font;
  s.ops.push_back(op);
  if (length == 0) return 1;
  s.texts.erase(std::remove_if(s.texts.begin(), s.texts.end(),
                               [&](const VisibleText& t) { return t.x == x && t.y == y; }),
                s.texts.end());
  s.texts.push_back(VisibleText{x, y, op.text, op.textColour, op.bkMode, op.bkColour});
  return 1;
}

HDC HeadlessBackend::BeginPaint(HWND window, PAINTSTRUCT* paint) {
  State& s = *state_;
  if (!s.IsMain(window) || paint == nullptr) return nullptr;
  const HDC dc = NewHandle<HDC>();
  s.dcs.push_back(State::DeviceContext{dc, SurfaceState{}, nullptr});
  const bool erased = s.EraseIfPending(dc);
  // The update region is valid again from here: what invalidates it while the paint runs
  // asks for another paint.
  s.main.paintPending = false;
  paint->hdc = dc;
  paint->fErase = erased ? 0 : 1;
  paint->rcPaint = s.Client();
  return dc;
}

BOOL HeadlessBackend::EndPaint(HWND window, const PAINTSTRUCT* paint) {
  State& s = *state_;
  if (!s.IsMain(window) || paint == nullptr || paint->hdc == s.main.windowDc) return 0;
  const auto found = std::find_if(s.dcs.begin(), s.dcs.end(), [&](const State::DeviceContext& d) {
    return d.handle == paint->hdc;
  });
  if (found == s.dcs.end()) return 0;
  s.dcs.erase(found);
  return 1;
}

// --- Message boxes and the message loop ----------------------------------------------------

int HeadlessBackend::MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  State& s = *state_;
  MessageBoxRecord record;
  record.owner = owner;
  record.text = text ? text : "";
  record.caption = caption ? caption : "Error";
  record.style = type;
  s.boxes.push_back(record);
  ++s.openBoxes;
  const int focusBefore = s.focus;
  s.MoveFocus(0);
  PumpPending();
  if (s.boxHandler) {
    const std::function<void(const MessageBoxRecord&)> handler = s.boxHandler;
    handler(record);
  }
  --s.openBoxes;
  const ControlRecord* returning = s.main.exists ? s.ControlById(focusBefore) : nullptr;
  if (returning != nullptr && Usable(*returning)) s.MoveFocus(focusBefore);
  return IDOK;
}

BOOL HeadlessBackend::GetMessageA(MSG* message, HWND, UINT, UINT) {
  State& s = *state_;
  if (message == nullptr) return -1;
  *message = MSG{};
  if (s.quitQueued) {
    s.quitQueued = false;
    message->message = WM_QUIT;
    message->wParam = static_cast<WPARAM>(s.quitCode.value_or(0));
    return 0;
  }
  if (s.main.exists && s.main.paintPending && !s.main.paintOffered) {
    s.main.paintOffered = true;
    message->hwnd = s.main.handle;
    message->message = WM_PAINT;
    return 1;
  }
  return -1;
}

BOOL HeadlessBackend::TranslateMessage(const MSG*) { return 0; }

LRESULT HeadlessBackend::DispatchMessageA(const MSG* message) {
  State& s = *state_;
  if (message == nullptr || !s.IsMain(message->hwnd)) return 0;
  return s.CallMain(message->message, message->wParam, message->lParam);
}

void HeadlessBackend::PostQuitMessage(int exitCode) {
  state_->quitCode = exitCode;
  state_->quitQueued = true;
}

const char* HeadlessBackend::GetCommandLineA() { return state_->options.commandLine.c_str(); }

// --- Named objects -------------------------------------------------------------------------

HANDLE HeadlessBackend::CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD sizeHigh,
                                           DWORD sizeLow, const char* name) {
  State& s = *state_;
  if (s.options.failNamedObjects) {
    s.lastError = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  if (file != INVALID_HANDLE_VALUE) {
    s.lastError = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  if (protect != PAGE_READWRITE || sizeHigh != 0 || sizeLow == 0 || sizeLow > kLargestNamedObject) {
    s.lastError = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  std::shared_ptr<NamedObject> object;
  if (name != nullptr && name[0] != '\0') {
    std::weak_ptr<NamedObject>& entry = s.space->objects[name];
    object = entry.lock();
    if (object) {
      s.lastError = ERROR_ALREADY_EXISTS;
    } else {
      object = std::make_shared<NamedObject>();
      object->bytes.assign(sizeLow, 0);
      entry = object;
      s.lastError = ERROR_SUCCESS;
    }
  } else {
    object = std::make_shared<NamedObject>();
    object->bytes.assign(sizeLow, 0);
    s.lastError = ERROR_SUCCESS;
  }
  const HANDLE handle = NewHandle<HANDLE>();
  s.mappings.push_back(State::Mapping{handle, std::move(object)});
  return handle;
}

DWORD HeadlessBackend::GetLastError() { return state_->lastError; }

void* HeadlessBackend::MapViewOfFile(HANDLE mapping, DWORD, DWORD offsetHigh, DWORD offsetLow,
                                     std::size_t bytes) {
  State& s = *state_;
  if (s.options.failMapView) return nullptr;
  std::shared_ptr<NamedObject> object = s.MappedObject(mapping);
  if (!object || offsetHigh != 0 || offsetLow >= object->bytes.size()) return nullptr;
  const std::size_t available = object->bytes.size() - offsetLow;
  if (bytes > available) return nullptr;
  State::View view;
  view.data = object->bytes.data() + offsetLow;
  view.size = bytes == 0 ? available : bytes;
  view.object = std::move(object);
  s.views.push_back(view);
  return view.data;
}

BOOL HeadlessBackend::FlushViewOfFile(const void* view, std::size_t) {
  return state_->ViewHolding(view) != nullptr ? 1 : 0;
}

BOOL HeadlessBackend::UnmapViewOfFile(const void* view) {
  State& s = *state_;
  const auto found = std::find_if(s.views.begin(), s.views.end(),
                                  [&](const State::View& v) { return v.data == view; });
  if (found == s.views.end()) return 0;
  s.views.erase(found);
  return 1;
}

}  // namespace quindo::headless
