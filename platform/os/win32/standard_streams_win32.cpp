// The printed output of quindo.exe, a GUI program (-mwindows) that opens no console of its own,
// and of its console twin quindo.com: attached to the console of cmd or PowerShell that started
// it, or left to a redirected file or pipe, in binary mode. May include <windows.h> and the C
// runtime's headers; never platform.h.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/standard_streams.h"
#include "platform/os/win32/wide_text.h"

namespace quindo {
namespace {

bool Redirected(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool IsConsole(FILE* stream) {
  if (_fileno(stream) < 0) return false;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != FALSE;
}

// The bytes of `text` up to a UTF-8 sequence that the next read will complete.
std::size_t CompleteUtf8(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0 && text.size() - start < 3 &&
         (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
    --start;
  }
  if (start == 0) return text.size();
  const auto lead = static_cast<unsigned char>(text[start - 1]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return text.size() - (start - 1) < length ? start - 1 : text.size();
}

// The program writes UTF-8 through the C runtime. Where that would reach a console, it goes into
// a pipe instead, and this thread hands the text to the console as UTF-16 (WriteConsoleW), which
// shows it right whatever the console's code page; the code page itself is never changed (on
// Windows 7 a console in code page 65001 counts characters, not bytes, and a byte write of
// Japanese text fails).
struct ConsoleRelay {
  HANDLE console = INVALID_HANDLE_VALUE;
  HANDLE pipe = nullptr;  // the read end
  HANDLE thread = nullptr;
  std::vector<FILE*> streams;
};
ConsoleRelay g_relay;

void WriteToConsole(std::string_view utf8) {
  const std::wstring wide = win32::Utf8ToUtf16(utf8);
  // In pieces: before Windows 8 a console write goes through a 64 KB buffer.
  for (std::size_t at = 0; at < wide.size();) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
    DWORD written = 0;
    if (!WriteConsoleW(g_relay.console, wide.data() + at, piece, &written, nullptr) ||
        written == 0) {
      return;
    }
    at += written;
  }
}

DWORD WINAPI RelayToConsole(void*) {
  std::string pending;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(g_relay.pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    pending.append(buffer, got);
    const std::size_t complete = CompleteUtf8(pending);
    WriteToConsole(std::string_view(pending).substr(0, complete));
    pending.erase(0, complete);
  }
  WriteToConsole(pending);  // a sequence cut off at the end shows as U+FFFD
  return 0;
}

// At exit: what the streams still hold goes into the pipe, the streams' descriptors (the pipe's
// only write ends) close, and the relay writes the rest before the process ends.
void FinishRelay() {
  for (FILE* stream : g_relay.streams) {
    std::fflush(stream);
    _close(_fileno(stream));
  }
  WaitForSingleObject(g_relay.thread, 10000);
}

// Sends the streams that are on a console through the relay; false leaves them as they were.
bool StartRelay(const std::vector<FILE*>& streams) {
  g_relay.console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (g_relay.console == INVALID_HANDLE_VALUE) return false;
  HANDLE write = nullptr;
  if (!CreatePipe(&g_relay.pipe, &write, nullptr, 0)) return false;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(write), _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(write);
    return false;
  }
  for (FILE* stream : streams) {
    std::fflush(stream);
    if (_dup2(descriptor, _fileno(stream)) != 0) continue;
    // Unbuffered, so that standard error and standard output keep their order in the one pipe.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    g_relay.streams.push_back(stream);
  }
  _close(descriptor);
  g_relay.thread = CreateThread(nullptr, 0, RelayToConsole, nullptr, 0, nullptr);
  if (g_relay.thread == nullptr) return false;
  std::atexit(FinishRelay);
  return true;
}

}  // namespace

// quindo.exe started from Explorer has no console and nothing is attached. Started from a
// console with stdout or stderr not redirected, it attaches to that console and writes there.
// A console does not wait for a GUI program: its prompt may come before the text (quindo.com,
// the console twin, is what a prompt waits for). quindo.com has the console already. Either way
// a stream that reaches a console goes through the relay above; one redirected to a file or pipe
// gets the report's bytes, the same as the Linux program's. Wine hands a GUI program the streams
// it was started with and has no console of cmd to attach to; a console program started from a
// terminal gets Wine's console, which shows the relay's text.
void ConnectStandardStreams() {
  const bool outRedirected = Redirected(STD_OUTPUT_HANDLE);
  const bool errRedirected = Redirected(STD_ERROR_HANDLE);
  if ((!outRedirected || !errRedirected) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!outRedirected) std::freopen("CONOUT$", "w", stdout);
    if (!errRedirected) std::freopen("CONOUT$", "w", stderr);
  }
  std::vector<FILE*> consoleStreams;
  for (FILE* stream : {stdout, stderr}) {
    if (IsConsole(stream)) consoleStreams.push_back(stream);
  }
  if (!consoleStreams.empty()) StartRelay(consoleStreams);
  // Text mode would write "\r\n" for every "\n". A stream with nowhere to go (started from
  // Explorer) has no descriptor, and a bad one must not reach _setmode (its parameter check).
  for (FILE* stream : {stdout, stderr}) {
    if (_fileno(stream) >= 0) _setmode(_fileno(stream), _O_BINARY);
  }
}

}  // namespace quindo
