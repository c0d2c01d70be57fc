// The batch's files on Windows: every name is UTF-16 (the words of GetCommandLineW, opened by the
// W functions in their long-path form), identities from GetFileInformationByHandle, and a hidden
// temporary file beside the target, marked to go with the process until it is whole, that
// ReplaceFileW (MoveFileExW for a new target) puts in its place; a console control handler
// removes it, and a later run removes one that a run stopped in the moment of its replacement
// left. May include <windows.h> and the C runtime's headers; never platform.h.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/batch_files.h"
#include "platform/replace_retry.h"
#include "platform/os/win32/command_line_words.h"
#include "platform/os/win32/long_path.h"
#include "platform/os/win32/wide_text.h"

namespace quindo {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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
    // Marked for deletion, the file goes with the process; this removes it in the moments of its
    // replacement, when it is not.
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
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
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

DWORD LastErrorOr(DWORD otherwise) {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? error : otherwise;
}

// "the system's words (error N; HINT)", on one line, without their full stop.
std::string ErrorText(DWORD error, const char* hint = nullptr) {
  wchar_t* words = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::wstring reason(words != nullptr ? words : L"", length);
  if (words != nullptr) LocalFree(words);
  for (wchar_t& c : reason) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  while (!reason.empty() &&
         (reason.back() == L' ' || reason.back() == L'.' || reason.back() == L'\u3002')) {
    reason.pop_back();
  }
  std::string text;
  if (!reason.empty()) text += win32::Utf16ToUtf8(reason) + " ";
  text += "(error " + std::to_string(error);
  if (hint != nullptr) text += std::string("; ") + hint;
  return text + ")";
}

// "cannot VERB 'NAME': the system's words (error N; HINT)".
std::string Failure(const char* verb, const std::string& name, DWORD error,
                    const char* hint = nullptr) {
  return std::string("cannot ") + verb + " '" + name + "': " + ErrorText(error, hint);
}

// The path of the file an open handle reaches, links followed (`\\?\C:\...`); `otherwise` where
// the system cannot tell.
std::wstring FinalPathOf(HANDLE handle, const std::wstring& otherwise) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return otherwise;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);
  }
}

bool MarkForDeletion(HANDLE handle, bool deleteIt) {
  FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(deleteIt ? TRUE : FALSE)};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition) != FALSE;
}

// A handle that keeps the temporary file marked to go with the process; none (invalid) where it
// cannot be had.
HANDLE Guard(const wchar_t* temporary) {
  const HANDLE guard =
      CreateFileW(temporary, DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (guard != INVALID_HANDLE_VALUE) MarkForDeletion(guard, true);
  return guard;
}

void Unguard(HANDLE& guard) {
  if (guard == INVALID_HANDLE_VALUE) return;
  MarkForDeletion(guard, false);
  CloseHandle(guard);
  guard = INVALID_HANDLE_VALUE;
}

bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// An error that another program holding one of the two files gives, worth waiting for.
bool HeldElsewhere(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Whether to wait and try again, and what to say with the system's words: a read-only target is
// said as such and not waited for.
ReplaceOutcome Classify(DWORD error, const wchar_t* target, const char*& hint) {
  const DWORD attributes = GetFileAttributesW(target);
  if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    hint = "the file is read-only";
    return ReplaceOutcome::Failed;
  }
  hint = HeldElsewhere(error) ? "is the file open in another program?" : nullptr;
  return HeldElsewhere(error) ? ReplaceOutcome::Busy : ReplaceOutcome::Failed;
}

// Puts the temporary file in the target's place once. An existing target is opened first as
// ReplaceFileW opens it, which gives the reason in the system's words (a sharing violation) while
// the temporary file stays guarded, and leaves nothing half done (Wine's ReplaceFileW, for one,
// leaves an empty file of its own beside a held target). ReplaceFileW keeps the target's ACL and
// attributes; where it fails otherwise than for a held file (a file system without it, or one
// that removed the target: ERROR_UNABLE_TO_MOVE_REPLACEMENT), a plain rename follows.
ReplaceOutcome ReplaceOnce(const wchar_t* target, HANDLE& guard, DWORD& error, const char*& hint) {
  bool existing = Exists(target);
  if (existing) {
    const HANDLE probe = CreateFileW(target, GENERIC_READ | DELETE | SYNCHRONIZE, kShareAll,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
      CloseHandle(probe);
    } else if ((error = GetLastError()) != ERROR_FILE_NOT_FOUND) {
      return Classify(error, target, hint);
    } else {
      existing = false;
    }
  }
  // ReplaceFileW opens the temporary file for itself alone.
  Unguard(guard);
  if (existing) {
    if (ReplaceFileW(target, g_temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr)) {
      return ReplaceOutcome::Done;
    }
    error = GetLastError();
  }
  if (!existing || !HeldElsewhere(error)) {
    if (MoveFileExW(g_temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return ReplaceOutcome::Done;
    }
    error = GetLastError();
  }
  guard = Guard(g_temporary);
  return Classify(error, target, hint);
}

// The base name of a path, for a message.
std::string BaseName(const wchar_t* path) {
  const wchar_t* slash = std::wcsrchr(path, L'\\');
  return win32::Utf16ToUtf8(slash != nullptr ? slash + 1 : path);
}

// Whether the process of an id runs (a process that has ended may still be known by a handle).
bool ProcessRuns(DWORD id) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return runs;
}

// The temporary files of earlier runs on `target` (`NAME.quindo-PID-N`) whose process has ended
// and that nothing holds open (a run holds its own open until the moment of its replacement;
// these are what a run stopped in that moment left), removed; a line for each, for standard error.
std::vector<std::string> RemoveLeftovers(const std::wstring& target) {
  std::vector<std::string> notices;
  const std::wstring prefix = target + L".quindo-";
  const std::size_t slash = target.find_last_of(L'\\');
  const std::string what =
      ", the temporary file of an earlier run on '" + BaseName(target.c_str()) + "'";
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return notices;
  do {
    const std::wstring name = found.cFileName;
    const std::size_t stem = prefix.size() - slash - 1;  // the part of the name before the id
    // (The pattern matches short names too.)
    if (name.compare(0, stem, prefix, slash + 1, stem) != 0 ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        ProcessRuns(std::wcstoul(name.c_str() + stem, nullptr, 10))) {
      continue;
    }
    // Opened for this program alone, so that a file another program holds stays.
    const std::wstring path = target.substr(0, slash + 1) + name;
    const HANDLE file = CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD error = GetLastError();
    if (file == INVALID_HANDLE_VALUE) {
      if (error != ERROR_SHARING_VIOLATION) {
        notices.push_back("cannot remove '" + win32::Utf16ToUtf8(name) + "'" + what + ": " +
                          ErrorText(error));
      }
      continue;
    }
    const bool removed = MarkForDeletion(file, true);
    const DWORD markError = GetLastError();
    CloseHandle(file);
    notices.push_back((removed ? "removed '" : "cannot remove '") + win32::Utf16ToUtf8(name) + "'" +
                      what +
                      (removed ? " that was stopped before its end" : ": " + ErrorText(markError)));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return notices;
}

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
  const std::vector<std::wstring> words = win32::SplitCommandLine(GetCommandLineW());
  std::vector<std::string> args;
  for (std::size_t i = 1; i < words.size(); ++i) args.push_back(win32::Utf16ToUtf8(words[i]));
  return args;
}

std::FILE* OpenFileToRead(const std::string& name, std::string& failure) {
  const std::wstring path = win32::LongPathOf(name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    failure = Failure("read", name, ERROR_ACCESS_DENIED, "it is a folder");
    return nullptr;
  }
  std::FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) failure = Failure("open", name, LastErrorOr(ERROR_FILE_NOT_FOUND));
  return file;
}

int LastSystemError() { return static_cast<int>(GetLastError()); }

std::string SystemErrorText(int error) { return ErrorText(static_cast<DWORD>(error)); }

namespace {

// The system's handle of a stream: a GUI program's C runtime may hold none of its own for the
// standard streams.
HANDLE HandleOf(std::FILE* file) {
  if (file == stdin) return GetStdHandle(STD_INPUT_HANDLE);
  if (file == stdout) return GetStdHandle(STD_OUTPUT_HANDLE);
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

}  // namespace

long long FileSizeOf(std::FILE* file) {
  const HANDLE handle = HandleOf(file);
  LARGE_INTEGER size{};
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
    return -1;
  }
  return size.QuadPart;
}

FileIdentity IdentityOf(std::FILE* file) { return IdentityOfHandle(HandleOf(file)); }

FileIdentity IdentityOfName(const std::string& name) {
  const HANDLE handle = CreateFileW(win32::LongPathOf(name).c_str(), 0, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const FileIdentity identity = IdentityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

bool BeginReplacement(const std::string& name, Replacement& replacement) {
  replacement.name = name;
  const std::wstring path = win32::LongPathOf(name);
  if (path.empty()) {
    replacement.failure = Failure("write", name, LastErrorOr(ERROR_INVALID_NAME));
    return false;
  }
  StopOnInterrupt();
  // A device (NUL, CON), a pipe or a folder cannot be replaced: it is written as it is (which
  // fails for a folder). Through a link, the file it names is replaced.
  std::wstring target = path;
  const HANDLE existing = CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool file = GetFileType(existing) == FILE_TYPE_DISK &&
                      GetFileInformationByHandle(existing, &info) &&
                      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (file) target = FinalPathOf(existing, path);
    CloseHandle(existing);
    if (!file) {
      replacement.file = _wfopen(path.c_str(), L"wb");
      replacement.target = name;
      replacement.direct = true;
      if (!replacement.file) {
        replacement.failure = Failure("write", name, LastErrorOr(ERROR_ACCESS_DENIED));
      }
      return replacement.file != nullptr;
    }
  }
  // A file the user may not write is not replaced, as `>` does not write it.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    replacement.failure = Failure("write", name, ERROR_ACCESS_DENIED, "the file is read-only") +
                          "; '" + name + "' is left as it was";
    return false;
  }
  replacement.notices = RemoveLeftovers(target);
  const std::wstring stem = target + L".quindo-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::wstring temporary = stem + std::to_wstring(attempt);
    if (temporary.size() >= sizeof g_temporary / sizeof g_temporary[0]) break;
    temporary.copy(g_temporary, temporary.size());
    g_temporary[temporary.size()] = L'\0';
    // Hidden, so that a listing does not show a half-written cohort; temporary, so that the
    // system keeps it in memory where it can; and from its first moment marked to go when the
    // process ends, however it ends (killed, a logoff), until it is whole.
    const HANDLE handle =
        CreateFileW(g_temporary, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS) continue;
      g_temporary[0] = L'\0';
      replacement.failure = Failure("write", name, error);
      return false;
    }
    MarkForDeletion(handle, true);
    InterlockedExchange(&g_temporaryArmed, 1);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    replacement.file = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (!replacement.file) {
      replacement.failure = Failure("write", name, LastErrorOr(ERROR_NOT_ENOUGH_MEMORY));
      if (fd < 0) {
        CloseHandle(handle);
      } else {
        _close(fd);
      }
      DeleteFileW(g_temporary);
      Disarm();
      return false;
    }
    replacement.target = win32::Utf16ToUtf8(target);
    return true;
  }
  g_temporary[0] = L'\0';
  replacement.failure = Failure("write", name, ERROR_FILENAME_EXCED_RANGE);
  return false;
}

bool FinishReplacement(Replacement& replacement) {
  std::FILE* file = replacement.file;
  replacement.file = nullptr;
  if (replacement.direct) {
    if (std::fclose(file) == 0) return true;
    replacement.failure = Failure("write", replacement.name, LastErrorOr(ERROR_WRITE_FAULT));
    return false;
  }
  const std::wstring target = win32::Utf8ToUtf16(replacement.target);
  const std::string keptAsItWas = "; '" + replacement.name + "' is left as it was";
  // Whole and durable, it loses the temporary file's marks (the result must not be hidden) and has
  // those of any new file (changed since the last backup); a second handle keeps it marked to go
  // with the process until its replacement.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  FILE_BASIC_INFO plain{};
  plain.FileAttributes = FILE_ATTRIBUTE_ARCHIVE;
  HANDLE guard = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  if (std::fflush(file) != 0 || !FlushFileBuffers(handle) ||
      !SetFileInformationByHandle(handle, FileBasicInfo, &plain, sizeof plain) ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &guard, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    error = LastErrorOr(ERROR_WRITE_FAULT);
  }
  if (std::fclose(file) != 0 && error == ERROR_SUCCESS) error = LastErrorOr(ERROR_WRITE_FAULT);
  if (error != ERROR_SUCCESS) {
    if (guard != INVALID_HANDLE_VALUE) CloseHandle(guard);
    DeleteFileW(g_temporary);
    Disarm();
    replacement.failure = Failure("write", replacement.name, error) + keptAsItWas;
    return false;
  }
  const bool existed = Exists(target.c_str());
  const char* hint = nullptr;
  const ReplaceOutcome outcome =
      RetryWhileBusy([&] { return ReplaceOnce(target.c_str(), guard, error, hint); }, SleepFor);
  if (outcome == ReplaceOutcome::Done) {
    Disarm();
    return true;
  }
  replacement.failure = Failure("replace", replacement.name, error, hint);
  if (existed && !Exists(target.c_str())) {
    // The target is gone (ReplaceFileW removed it, or another program did): the new output is the
    // only copy left, and stays under its temporary name.
    Unguard(guard);
    replacement.failure += "; '" + replacement.name + "' is gone, and the new output is kept as '" +
                           BaseName(g_temporary) + "' beside it";
  } else {
    if (guard != INVALID_HANDLE_VALUE) CloseHandle(guard);
    DeleteFileW(g_temporary);
    replacement.failure += keptAsItWas;
  }
  Disarm();
  return false;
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

bool StandardInputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

const char* EndOfInputKeys() { return "Ctrl+Z and Enter"; }

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

void StopOnInterrupt() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

}  // namespace quindo
