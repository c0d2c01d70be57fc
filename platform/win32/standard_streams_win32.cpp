// The printed output of quindo.exe, a GUI program (-mwindows) that opens no console of its own:
// attached to the console of cmd or PowerShell that started it, or left to a redirected file or
// pipe, in binary mode. May include <windows.h> and the C runtime's headers; never platform.h.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "platform/standard_streams.h"

namespace quindo {
namespace {

UINT g_savedOutputCodePage = 0;

void RestoreConsoleCodePage() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (g_savedOutputCodePage != 0) SetConsoleOutputCP(g_savedOutputCodePage);
}

bool Redirected(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

// Started from Explorer there is no console and nothing is attached. Started from a console with
// stdout or stderr not redirected, the program attaches to that console and writes there; the
// console shows UTF-8 for as long as the program runs (its code page is put back at exit), so the
// report's bytes are the same as the Linux program's. A console does not wait for a GUI program:
// its prompt may come before the text (`start /wait quindo --report`, or a redirect, avoids it).
// Wine hands a program the streams it was started with and has no console of cmd to attach to,
// so under Wine only the redirected and binary-mode paths can be seen.
void ConnectStandardStreams() {
  const bool outRedirected = Redirected(STD_OUTPUT_HANDLE);
  const bool errRedirected = Redirected(STD_ERROR_HANDLE);
  if ((!outRedirected || !errRedirected) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!outRedirected) std::freopen("CONOUT$", "w", stdout);
    if (!errRedirected) std::freopen("CONOUT$", "w", stderr);
    const UINT current = GetConsoleOutputCP();
    if (current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
      g_savedOutputCodePage = current;
      std::atexit(RestoreConsoleCodePage);
    }
  }
  // Text mode would write "\r\n" for every "\n". A stream with nowhere to go (started from
  // Explorer) has no descriptor, and a bad one must not reach _setmode (its parameter check).
  for (FILE* stream : {stdout, stderr}) {
    if (_fileno(stream) >= 0) _setmode(_fileno(stream), _O_BINARY);
  }
}

}  // namespace quindo
