// The texts the program declares to its backend before making a font: every character the
// window, its controls, its menu and its message boxes show must be among them, or the backend
// could choose a face that draws it as a box.
#include <set>
#include <string>

#include "shell/program_texts.h"
#include "shell_fixture.h"

namespace quindo::testing {
namespace {

// The Unicode code points of a cp932 text.
std::set<char32_t> CodePoints(std::string_view cp932) {
  const std::string utf8 = Cp932ToUtf8(cp932);
  std::set<char32_t> points;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < utf8.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    points.insert(point);
    i += static_cast<std::size_t>(length);
  }
  return points;
}

class ProgramTextsTest : public ShellTest {
 protected:
  // Every character shown so far that the declared texts lack, as UTF-8 with where it was seen.
  std::string Uncovered() {
    const std::set<char32_t> declared = CodePoints(ui().ProgramTexts());
    std::string missing;
    const auto check = [&](const std::string& where, const std::string& cp932) {
      for (const char32_t point : CodePoints(cp932)) {
        if (declared.count(point) == 0) missing += where + ": U+" + std::to_string(point) + "\n";
      }
    };
    check("title", ui().WindowTitle());
    for (const auto& control : ui().Controls()) check("control", control.text);
    for (const auto& op : ui().SurfaceOps()) check("drawn", op.text);
    for (const auto& box : ui().MessageBoxes()) {
      check("box text", box.text);
      check("box caption", box.caption);
    }
    for (const auto& menu : ui().PopupMenus()) {
      for (const auto& item : menu.items) check("menu", item.second);
    }
    return missing;
  }
};

TEST_F(ProgramTextsTest, AreDeclaredBeforeEitherFontIsMade) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  EXPECT_EQ(ui().ProgramTexts(), ProgramTexts());
  ASSERT_EQ(ui().Fonts().size(), 2u);
  EXPECT_TRUE(ui().Fonts()[0].afterProgramTexts) << "the control font";
  EXPECT_TRUE(ui().Fonts()[1].afterProgramTexts) << "the panel font";
}

// Every factor in both options, every line and mark, the three range messages, the menu and the
// failed copy's box: nothing shown lies outside the declared texts.
TEST_F(ProgramTextsTest, CoverEverythingTheWindowShows) {
  headless::Options options;
  options.clipboardHeldElsewhere = true;
  ASSERT_EQ(Start(options), StartOutcome::Running);
  for (int id = IDC_SEX_BUTTON; id <= kLastFactorButtonId; ++id) {
    ui().ClickButton(id);
    ui().ClickButton(id);
    ui().ClickButton(id);
  }
  for (const auto& [age, height, vc] : {std::tuple{"16", "99", "999"},  // each message
                                        {"70", "165.5", "2800"},        // the three lines
                                        {"17", "165", "2800"},          // the marks
                                        {"95", "272", "15000"}}) {
    Enter(IDC_AGE_EDIT, age);
    Enter(IDC_HEIGHT_EDIT, height);
    Enter(IDC_VC_EDIT, vc);
    ui().ClickButton(IDC_VC_CALC_BUTTON);
    ui().ClickButton(IDC_SEX_BUTTON);
    ui().ClickButton(IDC_VC_CALC_BUTTON);
  }
  ui().SetPopupMenuHandler([](const headless::PopupMenuRecord& menu) -> std::uintptr_t {
    return menu.items.empty() ? 0 : menu.items.front().first;
  });
  ui().RightClickAt(250, 470);
  ASSERT_GE(ui().MessageBoxes().size(), 4u) << "three range messages and the failed copy";
  ASSERT_FALSE(ui().PopupMenus().empty());
  EXPECT_EQ(Uncovered(), "");
}

}  // namespace
}  // namespace quindo::testing
