// What the FLTK backend does beyond the backend contract (tests/contract/), driven by a small
// window procedure of the test's: the X window behind creation, pasting through the selection,
// font cell heights, named objects' file names and other processes' windows. One private X
// server per process.
#include <gtest/gtest.h>
// X headers define None, which gtest also names: they come after it.
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/fltk/fltk_backend.h"
#include "tests/support/x_session_environment.h"

namespace quindo {
namespace {

using xtest::Image;
using xtest::Rgb;
using xtest::XSession;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

xtest::SessionEnvironment* const environment =
    xtest::AddSessionEnvironment(kScreenWidth, kScreenHeight);

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> handler;
std::vector<Seen> seen;

LRESULT TestProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back({message, wParam, lParam});
  if (handler) {
    const LRESULT result = handler(window, message, wParam, lParam);
    if (result != -2) return result;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int Count(UINT message) {
  int n = 0;
  for (const Seen& s : seen) n += s.message == message ? 1 : 0;
  return n;
}

// The WM_COMMAND notifications seen, as (id, code).
std::vector<std::pair<int, int>> Commands() {
  std::vector<std::pair<int, int>> out;
  for (const Seen& s : seen) {
    if (s.message == WM_COMMAND) out.emplace_back(LOWORD(s.wParam), HIWORD(s.wParam));
  }
  return out;
}

class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(environment->session(), nullptr);
    handler = nullptr;
    seen.clear();
    backend_ = fltk::MakeFltkBackend("/usr/bin/quindo /Age=45");
    ASSERT_NE(backend_, nullptr);
    SetActiveBackend(backend_.get());
    WNDCLASSEXA windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = TestProcedure;
    windowClass.hbrBackground = CreateSolidBrush(0x00F0F0F0);
    windowClass.lpszClassName = "TESTCLASS";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
  }
  void TearDown() override {
    SetActiveBackend(nullptr);
    backend_.reset();
    handler = nullptr;
  }

  // Lets the backend handle what the server sent until `done` holds.
  bool Pump(const std::function<bool()>& done, double seconds = 5.0) {
    return environment->session()->WaitUntil(
        [&] {
          Fl::wait(0.005);
          XSync(fl_display, False);
          return done();
        },
        seconds);
  }

  HWND CreateShown(int width = 400, int height = 339) {
    const HWND window = CreateWindowExA(0, "TESTCLASS", "test", WS_CAPTION | WS_SYSMENU, 50, 60,
                                        width, height, nullptr, 0, nullptr, nullptr);
    if (window == nullptr) return nullptr;
    SetWindowPos(window, HWND_TOP, 50, 60, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    Pump([] { return Count(WM_PAINT) > 0; });
    return window;
  }

  Image Surface(int x, int y, int w, int h) {
    XSync(fl_display, False);
    return environment->session()->Capture(50 + x, 60 + y, w, h);
  }

  std::unique_ptr<Backend> backend_;
};

TEST_F(BackendTest, CreationSendsWmCreateWhileTheWindowExistsButIsNotMapped) {
  unsigned long idAtCreate = 0;
  bool existedUnmapped = false;
  HWND field = nullptr;
  handler = [&](HWND window, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message != WM_CREATE) return -2;
    idAtCreate = HandleToULong(window);
    XSync(fl_display, False);
    XWindowAttributes attributes{};
    existedUnmapped =
        XGetWindowAttributes(environment->session()->display(), idAtCreate, &attributes) != 0 &&
        attributes.map_state == IsUnmapped;
    field = CreateWindowExA(0, "EDIT", "**", WS_CHILD | WS_VISIBLE, 5, 5, 45, 26, window, 1000,
                            nullptr, nullptr);
    return 0;
  };
  const char* title = "\x94\x4E\x97\xEE";  // 年齢
  const HWND window = CreateWindowExA(0, "TESTCLASS", title, WS_CAPTION | WS_SYSMENU, 10, 20, 400,
                                      520, nullptr, 0, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(existedUnmapped) << "WM_CREATE must see an existing, unmapped X window";
  EXPECT_NE(idAtCreate, 0u);
  EXPECT_EQ(HandleToULong(window), idAtCreate);
  EXPECT_EQ(ULongToHandle(static_cast<std::uint32_t>(idAtCreate)), window);
  EXPECT_EQ(GetDlgItem(window, 1000), field);
  EXPECT_EQ(environment->session()->Title(idAtCreate),
            "\xE5\xB9\xB4\xE9\xBD\xA2");  // 年齢 in UTF-8

  EXPECT_FALSE(Pump([&] { return environment->session()->Viewable(idAtCreate); }, 0.3))
      << "mapped before the program showed it";
  ShowWindow(window, SW_SHOWNORMAL);
  EXPECT_TRUE(
      Pump([&] { return environment->session()->Viewable(idAtCreate) && Count(WM_PAINT) > 0; }));
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(environment->session()->ClientGeometry(idAtCreate, &x, &y, &w, &h));
  EXPECT_EQ(w, 394);
  EXPECT_EQ(h, 495);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

// The contract's window closed inside WM_CREATE, seen from the X server: no window is left.
TEST_F(BackendTest, WindowClosedInsideWmCreateLeavesNoXWindow) {
  unsigned long id = 0;
  handler = [&](HWND window, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message != WM_CREATE) return -2;
    id = HandleToULong(window);
    SendMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  };
  EXPECT_EQ(CreateWindowExA(0, "TESTCLASS", "second", WS_CAPTION, 0, 0, 400, 520, nullptr, 0,
                            nullptr, nullptr),
            nullptr);
  ASSERT_NE(id, 0u);
  XSync(fl_display, False);
  XWindowAttributes attributes{};
  EXPECT_EQ(XGetWindowAttributes(environment->session()->display(), id, &attributes), 0)
      << "the X window outlived its destruction";
}

// Typed text passes ES_NUMBER only as digits; pasted text is not filtered, and what cp932 cannot
// hold reads back as "?".
TEST_F(BackendTest, PastedTextBypassesDigitsOnlyAndLosesWhatCp932CannotHold) {
  const HWND window = CreateShown();
  ASSERT_NE(window, nullptr);
  const HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE, 20, 20,
                                    120, 26, window, 7, nullptr, nullptr);
  SetWindowLongA(edit, GWL_STYLE, GetWindowLongA(edit, GWL_STYLE) | static_cast<LONG>(ES_NUMBER));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(edit, GWL_STYLE)) & ES_NUMBER, ES_NUMBER);
  environment->session()->Click(50 + 60, 60 + 33);
  ASSERT_TRUE(Pump([] { return !Commands().empty(); }));
  environment->session()->Type("1x2");
  ASSERT_TRUE(Pump([&] { return GetWindowTextLengthA(edit) == 2; }));
  char buffer[32] = {};
  GetWindowTextA(edit, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "12");

  environment->session()->OfferSelection("\xF0\x9F\x98\x80-3.5", true);  // an emoji, then "-3.5"
  environment->session()->Key(XK_v, false, true);
  ASSERT_TRUE(Pump([&] { return GetWindowTextLengthA(edit) > 2; }));
  GetWindowTextA(edit, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "12?-3.5");
}

// The height a LOGFONT asks for, as the band an opaque text fills with the background colour.
TEST_F(BackendTest, FontHeightsGiveTheTextCellItsHeight) {
  const HWND window = CreateShown();
  ASSERT_NE(window, nullptr);
  const HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  const HBRUSH red = CreateSolidBrush(0x000000FF);
  const RECT all{0, 0, 384, 300};
  const auto cellHeight = [&](LONG lfHeight) {
    LOGFONTA logFont;
    logFont.lfHeight = lfHeight;
    logFont.lfCharSet = DEFAULT_CHARSET;
    SelectObject(dc, CreateFontIndirectA(&logFont));
    FillRect(dc, &all, red);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, 0x0000FF00);
    SetTextColor(dc, 0x00FF0000);
    TextOutA(dc, 10, 10, "Ab\x94\x4E", 4);  // Ab年
    const Image image = Surface(0, 0, 120, 60);
    int rows = 0;
    for (int y = 0; y < image.height; ++y) {
      bool green = false;
      for (int x = 0; x < image.width; ++x) green = green || image.At(x, y) == Rgb{0, 255, 0};
      rows += green ? 1 : 0;
    }
    EXPECT_EQ(image.At(10, 10), (Rgb{0, 255, 0}))
        << "the cell starts at the text's top-left corner";
    EXPECT_GT(image.Count(xtest::IsBlue), 5) << "the text in the text colour";
    return rows;
  };
  EXPECT_EQ(cellHeight(14), 14) << "a positive height is the cell height";
  const int characterHeight12 = cellHeight(-12);
  EXPECT_GE(characterHeight12, 12) << "a negative height is the character height";
  EXPECT_LE(characterHeight12, 16);
}

// Beyond the contract's named object: a name that is no plain file name is refused, and an
// object without a name is the process's own.
TEST_F(BackendTest, NamedObjectNamesThatAreNoFileNamesAreRefusedAndUnnamedOnesAreMade) {
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "a/b"),
            nullptr);
  const HANDLE anonymous =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, nullptr);
  EXPECT_NE(anonymous, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

// Another instance's window is one of the program's class; any other window has no handle.
TEST_F(BackendTest, AnotherProcessesWindowIsShownAndRaisedByItsId) {
  Display* display = environment->session()->display();
  const Window other =
      XCreateSimpleWindow(display, environment->session()->root(), 0, 0, 200, 200, 0, 0, 0);
  const Window stranger =
      XCreateSimpleWindow(display, environment->session()->root(), 0, 0, 20, 20, 0, 0, 0);
  char className[] = "TESTCLASS";
  XClassHint hint{className, className};
  XSetClassHint(display, other, &hint);
  const Window above = environment->session()->MapCover(0, 0, 300, 300);
  XSync(display, False);
  EXPECT_EQ(ULongToHandle(static_cast<std::uint32_t>(stranger)), nullptr) << "no class of ours";
  const HWND handle = ULongToHandle(static_cast<std::uint32_t>(other));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(HandleToULong(handle), other);
  EXPECT_EQ(ULongToHandle(static_cast<std::uint32_t>(other)), handle);
  ShowWindow(handle, SW_SHOWNORMAL);
  EXPECT_TRUE(
      environment->session()->WaitUntil([&] { return environment->session()->Viewable(other); }));
  SetWindowPos(handle, HWND_TOPMOST, -1, -1, -1, -1, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  SetWindowPos(handle, HWND_NOTOPMOST, -1, -1, -1, -1, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  EXPECT_TRUE(environment->session()->WaitUntil([&] {
    const auto order = environment->session()->StackingOrder();
    return std::find(order.begin(), order.end(), other) >
           std::find(order.begin(), order.end(), above);
  }));
  // A stale id gives no handle, and a handle whose window has gone fails quietly.
  EXPECT_EQ(ULongToHandle(0x1FFFFFF), nullptr);
  XDestroyWindow(display, stranger);
  XDestroyWindow(display, other);
  XSync(display, False);
  ShowWindow(handle, SW_SHOWNORMAL);
  EXPECT_EQ(ULongToHandle(static_cast<std::uint32_t>(other)), nullptr) << "gone";
  XDestroyWindow(display, above);
}

}  // namespace
}  // namespace quindo
