// Forwards each platform operation of operations.h to the active backend.
#include "platform/backend.h"

namespace quindo {
namespace {
Backend* g_backend = nullptr;

// What the guarded entries of operations.h check and answer: an output cleared before the
// backend is asked (with no backend too), and the time of no backend.
template <typename T>
bool Cleared(T* output) {
  if (output != nullptr) *output = 0;
  return true;
}

void ClearedTime(SYSTEMTIME* time) {
  if (time != nullptr) *time = SYSTEMTIME{};
}
}  // namespace

void SetActiveBackend(Backend* backend) { g_backend = backend; }
Backend* ActiveBackend() { return g_backend; }

// Each operation: its `admit` first, then the active backend, else its `none`.
#define QUINDO_GUARDED_OPERATION(result, name, parameters, arguments, none, failed, admit) \
  result name parameters {                                                                 \
    if (!(admit) || g_backend == nullptr) return none;                                     \
    return g_backend->name arguments;                                                      \
  }
#define QUINDO_OPERATION(result, name, parameters, arguments, none, failed) \
  QUINDO_GUARDED_OPERATION(result, name, parameters, arguments, none, failed, true)
#include "platform/operations.h"

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName) {
  LOGFONTA font;
  font.lfHeight = height;
  font.lfWidth = width;
  font.lfEscapement = escapement;
  font.lfOrientation = orientation;
  font.lfWeight = weight;
  font.lfItalic = static_cast<BYTE>(italic);
  font.lfUnderline = static_cast<BYTE>(underline);
  font.lfStrikeOut = static_cast<BYTE>(strikeOut);
  font.lfCharSet = static_cast<BYTE>(charSet);
  font.lfOutPrecision = static_cast<BYTE>(outPrecision);
  font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  font.lfQuality = static_cast<BYTE>(quality);
  font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  for (std::size_t i = 0;
       faceName != nullptr && faceName[i] != '\0' && i + 1 < sizeof font.lfFaceName; ++i) {
    font.lfFaceName[i] = faceName[i];
  }
  return CreateFontIndirectA(&font);
}

}  // namespace quindo
