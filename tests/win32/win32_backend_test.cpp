// What the Win32 backend promises beyond the contract: the guard raises only a live top-level
// window of the program's own class; Tab and Enter do nothing in a field, and a field keeps
// every character typed into it, however narrow it is; every font has the glyphs of the
// program's texts; the record on the clipboard stays out of the clipboard history and the cloud;
// the window's icons are the program's own.
#include "platform/win32/win32_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/program_texts.h"
#include "shell/texts.h"
#include "platform/backend.h"
#include "platform/text_encoding.h"
#include "tests/win32/font_probe.h"
#include "tests/win32/system_probe.h"

namespace quindo {
namespace {

constexpr const char* kClassName = "NORMAL0";
constexpr int kFieldId = 1000;
constexpr UINT WM_CHAR = 0x0102;

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The field is created inside the window's own creation, so GetDlgItem finds it as soon as
  // MakeWindow returns.
  if (message == WM_CREATE) {
    // The VC field's place and size: narrower than the longest text typed into it here.
    CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_CENTER | ES_NUMBER, 65,
                    433, 45, 26, window, kFieldId, GetModuleHandleA(nullptr), nullptr);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class Win32BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = win32::MakeWin32Backend("quindo_win32_tests.exe");
    SetActiveBackend(backend_.get());
    WNDCLASSEXA windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
  }
  // The active pointer is cleared before the backend is destroyed, so it never points at a dead
  // object.
  void TearDown() override {
    SetActiveBackend(nullptr);
    backend_.reset();
  }
  // Title, styles and size are the same for every class, so a test that passes "STATIC" varies the
  // class alone; such a window doesn't run Procedure and so has no field.
  static HWND MakeWindow(const char* className = kClassName) {
    return CreateWindowExA(0, className, "Quindo ver.3", WS_CAPTION | WS_SYSMENU, 50, 60, 400, 520,
                           nullptr, 0, GetModuleHandleA(nullptr), nullptr);
  }
  // Holds up to 63 characters and the terminator; the longest text typed here has 13.
  static std::string Text(HWND window) {
    char buffer[64] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
  }

 private:
  std::unique_ptr<Backend> backend_;
};

TEST_F(Win32BackendTest, OnlyALiveTopLevelWindowOfTheProgramsClassComesBackFromItsValue) {
  const HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  // Taken while the window lives, because the same number is looked up again after DestroyWindow:
  // first it must give the window, then null.
  const std::uint32_t value = HandleToULong(window);
  EXPECT_EQ(ULongToHandle(value), window);

  const HWND field = GetDlgItem(window, kFieldId);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(ULongToHandle(HandleToULong(field)), nullptr) << "a control is not a main window";

  const HWND foreign = MakeWindow("STATIC");
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(ULongToHandle(HandleToULong(foreign)), nullptr) << "another class is not ours";
  DestroyWindow(foreign);

  DestroyWindow(window);
  EXPECT_EQ(ULongToHandle(value), nullptr) << "a window that has gone is not raised";
  EXPECT_EQ(ULongToHandle(0), nullptr);
}

TEST_F(Win32BackendTest, TabAndEnterTypeNothingAndTheFieldTakesDigitsAndThePoint) {
  const HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  const HWND field = GetDlgItem(window, kFieldId);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(field, GWL_STYLE)) & ES_NUMBER, ES_NUMBER);
  // Of these ten characters, tab, carriage return, line feed, x and the minus sign are dropped; 1,
  // 6, 5, the point and 5 remain.
  for (const char c : std::string("1\t6\r5\n.x5-"))
    SendMessageA(field, WM_CHAR, static_cast<unsigned char>(c), 1);
  EXPECT_EQ(Text(field), "165.5");

  const LONG style = GetWindowLongA(field, GWL_STYLE);
  // SetWindowLongA returns the previous value, hence the comparison with `style`. The bit is
  // cleared on a live field, so the filter has to follow the current style and not the one given
  // at creation.
  EXPECT_EQ(SetWindowLongA(field, GWL_STYLE, style & ~static_cast<LONG>(ES_NUMBER)), style);
  // Empties the field, or the 165.5 typed above would still be part of the text compared below.
  SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  for (const char c : std::string("a\tb\rc"))
    SendMessageA(field, WM_CHAR, static_cast<unsigned char>(c), 1);
  EXPECT_EQ(Text(field), "abc") << "without ES_NUMBER every character but Tab and Enter";
  DestroyWindow(window);
}

TEST_F(Win32BackendTest, ANarrowFieldKeepsEveryTypedCharacter) {
  const HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  const HWND field = GetDlgItem(window, kFieldId);
  // Only digits and a point, since ES_NUMBER is set and other characters would be dropped for that
  // reason. The field lacks ES_AUTOHSCROLL, without which a standard edit control refuses text
  // beyond its width; 13 characters don't fit in 45 pixels.
  const std::string typed = "12345.6789012";
  for (const char c : typed) SendMessageA(field, WM_CHAR, static_cast<unsigned char>(c), 1);
  EXPECT_EQ(Text(field), typed) << "no character dropped for want of room";
  DestroyWindow(window);
}

// The fonts' faces. Each font the backend makes once it knows the program's texts has a glyph for
// every one of them: a face without the Latin letters (Droid Sans Fallback, which the test
// packages install) or one the system does not have gives way to a Japanese face that draws the
// digits as ten different pictures, not ten boxes. A face that covers the texts stays as asked.

constexpr std::string_view kDigits = "0123456789";

// The program's texts as UTF-8, without the spaces (which draw nothing).
std::string DrawnTexts() {
  std::string texts = Cp932ToUtf8(ProgramTexts());
  std::erase(texts, ' ');
  return texts;
}

HFONT MakeFont(const char* face, LONG height, BYTE charSet) {
  LOGFONTA logFont;
  logFont.lfHeight = height;
  logFont.lfWeight = FW_NORMAL;
  logFont.lfCharSet = charSet;
  std::strncpy(logFont.lfFaceName, face, sizeof logFont.lfFaceName - 1);
  return CreateFontIndirectA(&logFont);
}

win32test::Handle H(HFONT font) { return reinterpret_cast<win32test::Handle>(font); }

// How many characters of `utf8` the font has no glyph for; -1 when it could not be asked.
int Missing(HFONT font, std::string_view utf8) {
  const std::vector<std::uint16_t> glyphs = win32test::GlyphIndices(H(font), utf8);
  if (glyphs.empty()) return -1;
  return static_cast<int>(std::count(glyphs.begin(), glyphs.end(), std::uint16_t{0xFFFF}));
}

void SetTheProgramsTexts() {
  const std::string texts = ProgramTexts();
  SetProgramTexts(texts.data(), static_cast<int>(texts.size()));
}

TEST_F(Win32BackendTest, AFaceThatLacksTheTextsGivesWayToOneThatDrawsEveryDigit) {
  const HFONT unchecked = MakeFont("Droid Sans Fallback", 14, SHIFTJIS_CHARSET);
  ASSERT_GT(Missing(unchecked, kDigits), 0)
      << "Droid Sans Fallback (fonts-droid-fallback, scripts/deps.sh) is not the face without "
         "Latin glyphs here: this case would prove nothing";
  DeleteObject(unchecked);

  SetTheProgramsTexts();
  const std::string texts = DrawnTexts();
  for (const char* face : {"Droid Sans Fallback", "Quindo Has No Such Face"}) {
    SCOPED_TRACE(face);
    const HFONT font = MakeFont(face, 14, SHIFTJIS_CHARSET);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Missing(font, "0123456789.%:"), 0);
    EXPECT_EQ(Missing(font, texts), 0) << "a character of the program's texts has no glyph";
    const auto pictures = win32test::GlyphPictures(H(font), kDigits);
    ASSERT_EQ(pictures.size(), kDigits.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      EXPECT_NE(pictures[i].find('#'), std::string::npos)
          << "the digit " << kDigits[i] << " draws nothing";
    }
    EXPECT_EQ(std::set(pictures.begin(), pictures.end()).size(), kDigits.size())
        << "two digits draw the same picture (boxes)";
    DeleteObject(font);
  }
}

// The two fonts the window makes: the controls' ＭＳ Ｐゴシック -12 and the panel's font of no
// face, which the backend asks for in the Japanese character set. Where the face the mapper gives
// covers the texts (both on a Japanese system), the checked font draws exactly as the unchecked
// one.
TEST_F(Win32BackendTest, TheWindowsFontsStayAsAskedWhereTheirFaceCoversTheTexts) {
  const std::string control(kControlFontFace);
  struct Asked {
    const char* what;
    const char* face;
    LONG height;
    BYTE charSet;
  };
  const Asked fonts[] = {{"control font", control.c_str(), -12, SHIFTJIS_CHARSET},
                         {"panel font", "", 14, DEFAULT_CHARSET}};
  const std::string texts = DrawnTexts();
  const std::string sample = "0123456789%:ABCxyz" + Cp932ToUtf8(quindo::Text(TextId::AgeLabel));
  std::vector<HFONT> unchecked;
  for (const Asked& asked : fonts) {
    unchecked.push_back(MakeFont(asked.face, asked.height, asked.charSet));
  }
  SetTheProgramsTexts();
  for (std::size_t i = 0; i < std::size(fonts); ++i) {
    SCOPED_TRACE(fonts[i].what);
    const HFONT checked = MakeFont(fonts[i].face, fonts[i].height, fonts[i].charSet);
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(Missing(checked, texts), 0);
    if (Missing(unchecked[i], texts) == 0) {
      EXPECT_EQ(win32test::FaceName(H(checked)), win32test::FaceName(H(unchecked[i])));
      EXPECT_EQ(win32test::GlyphPictures(H(checked), sample),
                win32test::GlyphPictures(H(unchecked[i]), sample))
          << "a face that covers the texts was replaced";
    } else {
      EXPECT_NE(win32test::FaceName(H(checked)), win32test::FaceName(H(unchecked[i])));
    }
    DeleteObject(checked);
    DeleteObject(unchecked[i]);
  }
}

TEST_F(Win32BackendTest, TheRecordOnTheClipboardStaysOutOfTheHistoryAndTheCloud) {
  const HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  // 年齢 45 in cp932, as the right-click menu puts it there.
  const std::string record = "Quindo \x94\x4E\x97\xEE 45\nline 2";
  ASSERT_NE(OpenClipboard(window), 0);
  EmptyClipboard();
  const HANDLE memory = GlobalAlloc(GMEM_MOVEABLE, record.size() + 1);
  void* bytes = GlobalLock(memory);
  ASSERT_NE(bytes, nullptr);
  std::memcpy(bytes, record.c_str(), record.size() + 1);
  GlobalUnlock(memory);
  ASSERT_NE(SetClipboardData(CF_TEXT, memory), nullptr);
  ASSERT_NE(CloseClipboard(), 0);

  EXPECT_EQ(win32probe::ClipboardUnicodeText(),
            std::optional<std::string>("Quindo \u5e74\u9f62 45\r\nline 2"));
  for (const char* format : {"CanIncludeInClipboardHistory", "CanUploadToCloudClipboard"}) {
    EXPECT_EQ(win32probe::ClipboardFlag(format), std::optional<std::uint32_t>(0)) << format;
  }
  EXPECT_EQ(win32probe::ClipboardFlag("QuindoNoSuchFormat"), std::nullopt)
      << "the probe tells a missing format from a 0";
  DestroyWindow(window);
}

// This test program carries quindo.exe's icon as resource 1, as quindo.exe does.
TEST_F(Win32BackendTest, TheApplicationIconsAreTheProgramsOwnInBothSizes) {
  const std::uintptr_t large =
      reinterpret_cast<std::uintptr_t>(LoadIconA(nullptr, IDI_APPLICATION));
  const std::uintptr_t small = reinterpret_cast<std::uintptr_t>(LoadIconA(nullptr, IDI_WINLOGO));
  EXPECT_NE(large, win32probe::SystemApplicationIcon());
  // The icon's blue frame, left of the lungs, in each size.
  const std::optional<win32probe::IconLook> big = win32probe::LookOfIcon(large, 0.1, 0.5);
  const std::optional<win32probe::IconLook> little = win32probe::LookOfIcon(small, 0.1, 0.5);
  ASSERT_TRUE(big && little);
  EXPECT_EQ(big->width, win32probe::LargeIconSize());
  EXPECT_EQ(little->width, win32probe::SmallIconSize());
  EXPECT_LT(little->width, big->width);
  EXPECT_EQ(big->colour, 0x1D5FA7u);
  EXPECT_EQ(little->colour, 0x1D5FA7u);
  // Any other stock icon is still the system's.
  EXPECT_NE(LoadIconA(nullptr, 32513 /* IDI_HAND */), nullptr);
}

}  // namespace
}  // namespace quindo
