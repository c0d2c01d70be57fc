// The batch's files on Windows: every name is UTF-16 (the words of GetCommandLineW, opened by the
// W functions), identities from GetFileInformationByHandle, and a temporary file beside the
// target that MoveFileExW puts in its place; a console control handler removes it.
// May include <windows.h> and the C runtime's headers; never platform.h.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/batch_files.h"
#include "platform/os/win32/command_line_words.h"
#include "platform/os/win32/wide_text.h"

namespace quindo {
namespace {

// The temporary file a console event removes, and whether it is there to remove. The handler
// runs on a thread of its own while the batch writes; it reads these only.
wchar_t g_temporary[32768];
volatile LONG g_temporaryArmed = 0;

void WriteToStandardError(const char* text) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (err != nullptr && err != INVALID_HANDLE_VALUE) {
    WriteFile(err, text, static_cast<DWORD>(lstrlenA(text)), &written, nullptr);
  }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const char* name = event == CTRL_C_EVENT       ? "Ctrl+C"
                     : event == CTRL_BREAK_EVENT ? "Ctrl+Break"
                     : event == CTRL_CLOSE_EVENT ? "the console's closing"
                                                 : "the end of the session";
  WriteToStandardError("quindo --batch: stopped by ");
  WriteToStandardError(name);
  if (g_temporaryArmed) {
    // The file was opened with FILE_SHARE_DELETE: it goes when the process's handle closes.
    DeleteFileW(g_temporary);
    WriteToStandardError(": the output file is left as it was\n");
  } else {
    WriteToStandardError(": the output is incomplete\n");
  }
  // Not ExitProcess: another thread may hold the C runtime's locks.
  TerminateProcess(GetCurrentProcess(), 130);
  return TRUE;
}

FileIdentity IdentityOfHandle(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      GetFileType(handle) != FILE_TYPE_DISK) {
    return {};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info)) {
    return {true, true, info.dwVolumeSerialNumber,
            (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  }
  // A handle that cannot give the whole record (under Wine, a standard input redirected from a
  // file) may still give its file id, with its volume as 0 when that is not known.
  FILE_ID_INFO id{};
  if (!GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) return {};
  unsigned long long index = 0;
  static_assert(sizeof id.FileId.Identifier >= sizeof index);
  std::memcpy(&index, id.FileId.Identifier, sizeof index);
  return {true, id.VolumeSerialNumber != 0, id.VolumeSerialNumber, index};
}

void Disarm() {
  InterlockedExchange(&g_temporaryArmed, 0);
  g_temporary[0] = L'\0';
}

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
  const std::vector<std::wstring> words = win32::SplitCommandLine(GetCommandLineW());
  std::vector<std::string> args;
  for (std::size_t i = 1; i < words.size(); ++i) args.push_back(win32::Utf16ToUtf8(words[i]));
  return args;
}

std::FILE* OpenFileToRead(const std::string& name) {
  return _wfopen(win32::Utf8ToUtf16(name).c_str(), L"rb");
}

FileIdentity IdentityOf(std::FILE* file) {
  // A GUI program's C runtime may hold no handle of its own for standard input.
  if (file == stdin) return IdentityOfHandle(GetStdHandle(STD_INPUT_HANDLE));
  return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
}

FileIdentity IdentityOfName(const std::string& name) {
  const HANDLE handle = CreateFileW(win32::Utf8ToUtf16(name).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const FileIdentity identity = IdentityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

bool BeginReplacement(const std::string& target, Replacement& replacement) {
  const std::wstring wide = win32::Utf8ToUtf16(target);
  StopOnInterrupt();
  // A device (NUL, CON) or a pipe cannot be replaced: it is written as it is.
  const HANDLE existing =
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    const DWORD type = GetFileType(existing);
    CloseHandle(existing);
    if (type != FILE_TYPE_DISK) {
      replacement.file = _wfopen(wide.c_str(), L"wb");
      replacement.target = target;
      replacement.direct = true;
      return replacement.file != nullptr;
    }
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::wstring temporary = wide + L".quindo-" + std::to_wstring(GetCurrentProcessId()) +
                                   L"-" + std::to_wstring(attempt);
    if (wide.empty() || temporary.size() >= sizeof g_temporary / sizeof g_temporary[0])
      return false;
    temporary.copy(g_temporary, temporary.size());
    g_temporary[temporary.size()] = L'\0';
    const HANDLE handle =
        CreateFileW(g_temporary, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      g_temporary[0] = L'\0';
      return false;
    }
    InterlockedExchange(&g_temporaryArmed, 1);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    replacement.file = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (!replacement.file) {
      if (fd < 0) {
        CloseHandle(handle);
      } else {
        _close(fd);
      }
      DeleteFileW(g_temporary);
      Disarm();
      return false;
    }
    replacement.target = target;
    return true;
  }
  return false;
}

bool FinishReplacement(Replacement& replacement) {
  std::FILE* file = replacement.file;
  replacement.file = nullptr;
  if (replacement.direct) return std::fclose(file) == 0;
  const bool flushed = std::fflush(file) == 0 &&
                       FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed ||
      !MoveFileExW(g_temporary, win32::Utf8ToUtf16(replacement.target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(g_temporary);
    Disarm();
    return false;
  }
  Disarm();
  return true;
}

// Windows has no call to start the writing out without waiting for it: FlushFileBuffers at the end
// does all of it.
bool StartWriteback(Replacement& replacement) { return std::fflush(replacement.file) == 0; }

void AbandonReplacement(Replacement& replacement) {
  if (replacement.file) std::fclose(replacement.file);
  replacement.file = nullptr;
  if (replacement.direct) return;
  DeleteFileW(g_temporary);
  Disarm();
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

void StopOnInterrupt() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

}  // namespace quindo
