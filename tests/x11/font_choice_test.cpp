// The FLTK backend's faces under a font configuration of the test's own, in which the first face
// fontconfig offers for Japanese is Droid Sans Fallback (CJK glyphs, no Latin ones) and IPAGothic
// comes next: the window's fonts must draw their digits. One private X server and one private
// font configuration per process, set before fontconfig is first used.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
// X headers define None, which gtest also names: they come after it.
#include <FL/Fl.H>
#include <FL/x.H>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "shell/program_texts.h"
#include "shell/texts.h"
#include "platform/backend.h"
#include "platform/fltk/fltk_backend.h"
#include "platform/fltk/font_faces.h"
#include "platform/text_encoding.h"
#include "tests/support/x_session_environment.h"
#include "tests/x11/private_fonts.h"

namespace quindo {
namespace {

using xtest::Image;
using xtest::Rgb;

using testfonts::kDroidFamily;
using testfonts::kDroidFile;
using testfonts::kIpaGothicFile;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// A fontconfig that knows Droid Sans Fallback and IPAGothic (not the proportional IPAPGothic)
// and, as a system that ranks Droid first for sans-serif does, offers Droid first.
class PrivateFonts : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/quindo-font-choice-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    for (const std::string& file : {kDroidFile, kIpaGothicFile}) {
      if (access(file.c_str(), R_OK) != 0) missing_ = file;
    }
    if (!missing_.empty()) return;
    const std::string config =
        testfonts::WriteFontConfigOf(directory_, {kDroidFile, kIpaGothicFile}, kDroidFamily);
    ASSERT_FALSE(config.empty());
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    ASSERT_TRUE(FcInitReinitialize());
  }
  void TearDown() override {
    if (!directory_.empty()) nftw(directory_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  // The font file that is not installed; empty when both are.
  const std::string& missing() const { return missing_; }

 private:
  std::string directory_;
  std::string missing_;
};

PrivateFonts* const fonts =
    static_cast<PrivateFonts*>(::testing::AddGlobalTestEnvironment(new PrivateFonts));
xtest::SessionEnvironment* const environment = xtest::AddSessionEnvironment(1024, 768);

constexpr int kLeft = 50, kTop = 60;
constexpr int kCell = 24;  // each digit is drawn alone in a cell of this size

int paints = 0;

LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) ++paints;
  return DefWindowProcA(window, message, wParam, lParam);
}

class FontChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fonts->missing().empty()) GTEST_SKIP() << fonts->missing() << " is not installed";
    ASSERT_NE(environment->session(), nullptr);
  }
  void TearDown() override {
    SetActiveBackend(nullptr);
    backend_.reset();
  }

  // A backend that knows the program's texts (or does not) and a shown window of its.
  HDC Window(bool withProgramTexts) {
    // One backend at a time, as in the program: the old one's end undoes the toolkit's hooks.
    SetActiveBackend(nullptr);
    backend_.reset();
    backend_ = fltk::MakeFltkBackend("/usr/bin/quindo");
    if (backend_ == nullptr) return nullptr;
    SetActiveBackend(backend_.get());
    if (withProgramTexts) {
      const std::string texts = ProgramTexts();
      SetProgramTexts(texts.data(), static_cast<int>(texts.size()));
    }
    WNDCLASSEXA windowClass;
    windowClass.style = 0;
    windowClass.lpfnWndProc = Plain;
    windowClass.hbrBackground = CreateSolidBrush(0x00FFFFFF);
    windowClass.lpszClassName = "FONTCHOICE";
    if (RegisterClassExA(&windowClass) == 0) return nullptr;
    const HWND window = CreateWindowExA(0, "FONTCHOICE", "fonts", WS_CAPTION | WS_SYSMENU, kLeft,
                                        kTop, 400, 200, nullptr, 0, nullptr, nullptr);
    if (window == nullptr) return nullptr;
    paints = 0;
    SetWindowPos(window, HWND_TOP, kLeft, kTop, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    // Drawn only after the first repaint, whose erasing would wipe what came before it.
    environment->session()->WaitUntil([&] {
      Fl::wait(0.005);
      return environment->session()->Viewable(HandleToULong(window)) && paints > 0;
    });
    return GetDC(window);
  }

  // The ten digits in `font` (black on white), each as the mask of the pixels it inks.
  std::vector<Image> Digits(HDC dc, HFONT font, int row) {
    SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, 0x00FFFFFF);
    SetTextColor(dc, 0x00000000);
    for (int d = 0; d < 10; ++d) {
      const char digit = static_cast<char>('0' + d);
      TextOutA(dc, 4 + d * kCell, 4 + row * kCell, &digit, 1);
    }
    XSync(fl_display, False);
    std::vector<Image> masks;
    for (int d = 0; d < 10; ++d) {
      Image cell =
          environment->session()->Capture(kLeft + d * kCell, kTop + row * kCell, kCell, kCell);
      for (Rgb& c : cell.pixels) c = c.r + c.g + c.b > 3 * 200 ? Rgb{} : Rgb{1, 1, 1};
      masks.push_back(std::move(cell));
    }
    return masks;
  }

  std::unique_ptr<Backend> backend_;
};

int Inked(const Image& mask) {
  return mask.Count([](const Rgb& c) { return c == Rgb{1, 1, 1}; });
}

// True when every mask inks something and no two are alike.
bool TenDistinctGlyphs(const std::vector<Image>& masks) {
  for (std::size_t i = 0; i < masks.size(); ++i) {
    if (Inked(masks[i]) == 0) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (masks[i] == masks[j]) return false;
    }
  }
  return masks.size() == 10;
}

HFONT PanelFont() {
  LOGFONTA logFont{};
  logFont.lfHeight = 14;
  logFont.lfCharSet = DEFAULT_CHARSET;
  return CreateFontIndirectA(&logFont);
}

HFONT ControlFont() {
  const std::string face(kControlFontFace);
  return CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 3, 2, 1, 0x20,
                     face.c_str());
}

TEST_F(FontChoiceTest, AFirstJapaneseFaceWithoutDigitsIsPassedOverAndEveryDigitIsDrawn) {
  ASSERT_EQ(fltk::ResolveFontFamily(""), kDroidFamily)
      << "the case needs fontconfig to offer Droid Sans Fallback first for Japanese";

  // Unchecked (no texts told), the control font takes Droid: its digits are all the same box.
  // (The panel's font of no face tries the fixed-pitch IPAGothic first, as MS Gothic's stand-in.)
  const HDC unchecked = Window(false);
  ASSERT_NE(unchecked, nullptr);
  const std::vector<Image> boxes = Digits(unchecked, ControlFont(), 0);
  EXPECT_GT(Inked(boxes[0]), 0);
  for (const Image& box : boxes) EXPECT_EQ(box, boxes[0]) << "Droid drew a digit of its own";

  const HDC dc = Window(true);
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(TenDistinctGlyphs(Digits(dc, PanelFont(), 0))) << "the panel font's digits";
  EXPECT_TRUE(TenDistinctGlyphs(Digits(dc, ControlFont(), 1))) << "the control font's digits";

  // The face chosen has every character of the window's texts.
  const std::u32string characters = fltk::InkedCharacters(Cp932ToUtf8(ProgramTexts()));
  for (const std::string& requested : {Cp932ToUtf8(kControlFontFace), std::string()}) {
    const fltk::FaceChoice choice = fltk::ChooseFontFamily(requested, characters);
    EXPECT_EQ(choice.family, "IPAGothic");
    EXPECT_EQ(choice.missing, 0u);
  }
}

}  // namespace
}  // namespace quindo
