// A started Quindo on the headless backend, and short ways to drive it and read what it shows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "shell/app_state.h"
#include "shell/entry.h"
#include "platform/headless/headless_backend.h"
#include "platform/text_encoding.h"
#include "tests/shell/shell_printers.h"

namespace quindo::testing {

inline constexpr COLORREF kRed = 0x000000FF;
inline constexpr COLORREF kBlue = 0x00FF0000;
inline constexpr COLORREF kBlack = 0x00000000;
inline constexpr COLORREF kWhite = 0x00FFFFFF;
inline constexpr COLORREF kCyan = 0x00FFFF00;
inline constexpr COLORREF kYellow = 0x0000FFFF;

// What a field shows when the program sets it to `cp932`: a field holds Unicode, so a byte that
// is no cp932 character shows as "?" (text typed or pasted by the user is the user's own).
inline std::string AsAFieldHoldsIt(std::string_view cp932) {
  return Utf8ToCp932(Cp932ToUtf8(cp932));
}

class ShellTest : public ::testing::Test {
 protected:
  void TearDown() override { SetActiveBackend(nullptr); }

  // Starts the program with these options and delivers the first paint.
  StartOutcome Start(headless::Options options = {}) {
    backend_ = std::make_unique<headless::HeadlessBackend>(options);
    SetActiveBackend(backend_.get());
    ResetAppState();
    const StartOutcome outcome = StartUp();
    backend_->PumpPending();
    return outcome;
  }

  StartOutcome StartWithKeys(const std::string& keys) {
    headless::Options options;
    options.commandLine = "/usr/bin/quindo " + keys;
    return Start(options);
  }

  headless::HeadlessBackend& ui() { return *backend_; }

  // The text drawn at (x, y) that is still visible, or "" for none.
  std::string TextAt(int x, int y) const {
    const auto shown = backend_->TextAt(x, y);
    return shown ? shown->text : std::string();
  }
  std::optional<COLORREF> ColourOfTextAt(int x, int y) const {
    const auto shown = backend_->TextAt(x, y);
    if (!shown) return std::nullopt;
    return shown->colour;
  }
  std::string FieldText(int id) const {
    const headless::ControlRecord* control = backend_->Control(id);
    return control ? control->text : std::string();
  }
  std::optional<COLORREF> ScoreBoxColour() const { return backend_->FillColourAt(250, 327); }

  // Enters a value in a field the way a user does: focus, type over the text, leave to a button
  // that triggers nothing of the calculator (the label ids are not buttons, so the %VC-neutral
  // way out is another field; callers choose).
  void Enter(int id, const std::string& typed) {
    ui().FocusField(id);
    ui().ReplaceText(id, typed, /*typed=*/true);
  }

  std::unique_ptr<headless::HeadlessBackend> backend_;
};

}  // namespace quindo::testing
