// The fixed texts of the main window and its controls, as cp932 bytes (the Japanese reading
// stands beside each). The factor captions and the field messages live with their models.
#pragma once

#include <string_view>

namespace quindo {

// Also the first line of the reports and of the chart record, and what --version prints first.
inline constexpr const char* kWindowTitle = "Quindo ver.3";
inline constexpr const char* kWindowClassName = "NORMAL0";
inline constexpr const char* kGuardObjectName = "AppName";

inline constexpr std::string_view kAgeFieldInitialText = "**";
inline constexpr std::string_view kHeightFieldInitialText = "***";
inline constexpr std::string_view kVcFieldInitialText = "***";
inline constexpr std::string_view kAgeLabelText = "\x94\x4E\x97\xEE";         // 年齢
inline constexpr std::string_view kVcLabelText = "\x82\x75\x82\x62(cc)";      // ＶＣ(cc)
inline constexpr std::string_view kHeightLabelText = "\x90\x67\x92\xB7(cm)";  // 身長(cm)
inline constexpr std::string_view kVcCalcButtonText =
    "%VC \x8C\x76\x8E\x5A  \x81\xA8 ";  // %VC 計算  →
// The item of the window's right-click menu.
inline constexpr std::string_view kCopyResultMenuText =
    "\x8C\x8B\x89\xCA\x82\xF0\x83\x52\x83\x73\x81\x5B";  // 結果をコピー
// Said when the record could not be put on the clipboard (another program held it).
inline constexpr std::string_view kCopyFailedText =
    "\x8C\x8B\x89\xCA\x82\xF0\x83\x52\x83\x73\x81\x5B\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
    "\x82\xF1\x82\xC5\x82\xB5\x82\xBD";  // 結果をコピーできませんでした
inline constexpr std::string_view kControlFontFace =
    "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ Ｐゴシック

}  // namespace quindo
