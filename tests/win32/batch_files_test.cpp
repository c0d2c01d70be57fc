// quindo.exe's -o file as a Windows program sees it: a target another program holds for a moment
// is replaced once it is free, one held longer is kept and the line says the system's reason, a
// read-only one is refused at once, a run ended by TerminateProcess leaves only the target, what a
// run stopped while its file was put in place left is removed by the next run, names beyond 260
// characters work, and the file put in place is neither hidden nor temporary. This program is the
// other program: it holds the target open without FILE_SHARE_WRITE or FILE_SHARE_DELETE, as a
// spreadsheet does.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/os/win32/command_line_words.h"
#include "platform/os/win32/long_path.h"
#include "platform/os/win32/wide_text.h"

namespace quindo::win32 {
namespace {

constexpr char kCohort[] =
    "id,sex,age,height,vc,steroid,ae_history,vc_le_80,uip_ipf,kl6_gt_1000,surgery\r\n"
    "A1,M,45,170,4000,0,0,0,0,0,0\r\n";
constexpr char kPrevious[] = "the results of the last run, kept";

// quindo.exe of this build, found from this program's place in it.
std::wstring QuindoExe() {
  std::wstring path = RunningProgramPath();
  path.resize(path.find_last_of(L'\\') + 1);
  path += Utf8ToUtf16(QUINDO_EXE_FROM_TESTS);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

std::string Bytes(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(no file)";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

void Write(const std::wstring& path, const std::string& bytes) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// The names in a folder, sorted, with each one's attributes.
struct Entry {
  std::wstring name;
  DWORD attributes;
};
std::vector<Entry> Listing(const std::wstring& folder) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") entries.push_back({name, found.dwFileAttributes});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}
std::vector<std::wstring> Names(const std::wstring& folder) {
  std::vector<std::wstring> names;
  for (const Entry& entry : Listing(folder)) names.push_back(entry.name);
  return names;
}

void Remove(const std::wstring& path) {
  for (const Entry& entry : Listing(path)) {
    const std::wstring inner = path + L"\\" + entry.name;
    SetFileAttributesW(inner.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      Remove(inner);
    } else {
      DeleteFileW(inner.c_str());
    }
  }
  RemoveDirectoryW(path.c_str());
}

// A folder of the test's own, in long-path form, removed at the end.
struct Folder {
  std::wstring path;
  Folder() {
    wchar_t temporary[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temporary);
    path = WithLongPathPrefix(std::wstring(temporary) + L"quindo-files-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64()));
    CreateDirectoryW(path.c_str(), nullptr);
  }
  ~Folder() { Remove(path); }
  std::wstring operator/(const std::wstring& name) const { return path + L"\\" + name; }
};

// The system's words for an error as quindo's line gives them: one line, no full stop.
std::string SystemWords(DWORD error) {
  wchar_t words[1024] = L"";
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                 words, 1024, nullptr);
  std::wstring text = words;
  std::replace(text.begin(), text.end(), L'\r', L' ');
  std::replace(text.begin(), text.end(), L'\n', L' ');
  while (!text.empty() && (text.back() == L' ' || text.back() == L'.' || text.back() == L'\u3002'))
    text.pop_back();
  return Utf16ToUtf8(text);
}

// The target held open as a spreadsheet holds it: others may read, not write, rename or delete.
HANDLE Hold(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

// quindo.exe running with its standard input a pipe of this test's and its standard error read
// at the end.
struct QuindoRun {
  PROCESS_INFORMATION process{};
  HANDLE input = nullptr;   // the write end, or null once closed
  HANDLE errors = nullptr;  // the read end

  explicit QuindoRun(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE childInput = nullptr, childErrors = nullptr;
    CreatePipe(&childInput, &input, &inherited, 0);
    CreatePipe(&errors, &childErrors, &inherited, 0);
    SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errors, HANDLE_FLAG_INHERIT, 0);
    const HANDLE nowhere = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = nowhere;
    startup.hStdError = childErrors;
    std::wstring line = L"\"" + QuindoExe() + L"\" " + arguments;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
      ADD_FAILURE() << "cannot start quindo.exe: " << GetLastError();
    }
    CloseHandle(childInput);
    CloseHandle(childErrors);
    CloseHandle(nowhere);
  }
  ~QuindoRun() {
    if (input) CloseHandle(input);
    CloseHandle(errors);
    if (process.hProcess) {
      TerminateProcess(process.hProcess, 1);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
  }
  void Give(const std::string& bytes) {
    DWORD written = 0;
    WriteFile(input, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
  void EndInput() {
    if (input) CloseHandle(input);
    input = nullptr;
  }
  bool Running() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; }
  // Standard error to its end, and the exit code.
  std::string Finish(DWORD& code) {
    EndInput();
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(errors, buffer, sizeof buffer, &got, nullptr) && got > 0)
      text.append(buffer, got);
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &code);
    return text;
  }
  void Kill() {
    TerminateProcess(process.hProcess, 9);
    WaitForSingleObject(process.hProcess, 60000);
  }
};

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// The two writers of an -o file: the batch (its cohort from standard input) and the report.
struct Writer {
  const wchar_t* arguments;  // before -o
  const char* prefix;        // of its lines on standard error
};
// --quiet: no line on how the header was read, before the one line of a failure.
const Writer kWriters[] = {{L"--batch --quiet -", "quindo --batch: "},
                           {L"--report /Sex=M /Age=45 /Setake=170 /VC=4000", "quindo: "}};

// What the writer puts into a new file.
std::string Fresh(const Writer& writer, const Folder& folder) {
  QuindoRun run(std::wstring(writer.arguments) + L" -o " + Quoted(folder / L"fresh.out"));
  run.Give(kCohort);
  DWORD code = 1;
  run.Finish(code);
  const std::string bytes = Bytes(folder / L"fresh.out");
  DeleteFileW((folder / L"fresh.out").c_str());
  return code <= 1 ? bytes : "(no output)";
}

TEST(OutputFile, ATargetHeldForAMomentIsReplacedOnceItIsFree) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.prefix);
    Folder folder;
    const std::string expected = Fresh(writer, folder);
    Write(folder / L"r.out", kPrevious);
    const HANDLE held = Hold(folder / L"r.out");
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    QuindoRun run(std::wstring(writer.arguments) + L" -o " + Quoted(folder / L"r.out"));
    run.Give(kCohort);
    run.EndInput();
    Sleep(800);
    // Not given up: it waits for the file, which it cannot replace while it is held.
    EXPECT_TRUE(run.Running());
    CloseHandle(held);
    DWORD code = 2;
    run.Finish(code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Bytes(folder / L"r.out"), expected);
    EXPECT_EQ(Names(folder.path), std::vector<std::wstring>{L"r.out"});
  }
}

TEST(OutputFile, ATargetHeldLongerIsKeptAndTheLineSaysWhy) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.prefix);
    Folder folder;
    Write(folder / L"r.out", kPrevious);
    const HANDLE held = Hold(folder / L"r.out");
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // By another name than the long form: the line names the file as it was given.
    const std::wstring name = folder.path.substr(4) + L"\\r.out";
    QuindoRun run(std::wstring(writer.arguments) + L" -o " + Quoted(name));
    run.Give(kCohort);
    DWORD code = 0;
    const std::string said = run.Finish(code);
    const std::string shown = Utf16ToUtf8(name);
    EXPECT_EQ(code, 2u);
    EXPECT_EQ(said, std::string(writer.prefix) + "cannot replace '" + shown +
                        "': " + SystemWords(ERROR_SHARING_VIOLATION) +
                        " (error 32; is the file open in another program?); '" + shown +
                        "' is left as it was\n");
    CloseHandle(held);
    EXPECT_EQ(Bytes(folder / L"r.out"), kPrevious);
    EXPECT_EQ(Names(folder.path), std::vector<std::wstring>{L"r.out"});
  }
}

// Refused before anything is read: the run ends while its input is still open.
TEST(OutputFile, AReadOnlyTargetIsKeptAtOnce) {
  Folder folder;
  Write(folder / L"r.csv", kPrevious);
  SetFileAttributesW((folder / L"r.csv").c_str(), FILE_ATTRIBUTE_READONLY);
  QuindoRun run(L"--batch - -o " + Quoted(folder / L"r.csv"));
  EXPECT_EQ(WaitForSingleObject(run.process.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  const std::string said = run.Finish(code);
  const std::string shown = Utf16ToUtf8(folder / L"r.csv");
  EXPECT_EQ(code, 2u);
  EXPECT_EQ(said, "quindo --batch: cannot write '" + shown +
                      "': " + SystemWords(ERROR_ACCESS_DENIED) +
                      " (error 5; the file is read-only); '" + shown + "' is left as it was\n");
  EXPECT_EQ(Bytes(folder / L"r.csv"), kPrevious);
  EXPECT_EQ(Names(folder.path), std::vector<std::wstring>{L"r.csv"});
}

// What a run stopped in the moment of its replacement leaves (its temporary file, no longer marked
// to go with the process) the next run on the target removes, and says so; a temporary file that
// another program holds open (even one that lets others delete it, as a scanner may), or whose
// process still runs, stays.
TEST(OutputFile, TheNextRunRemovesWhatAStoppedRunLeft) {
  Folder folder;
  // No process has so high an id; this program's own runs.
  const std::wstring left = L"r.csv.quindo-4000000000-0";
  const std::wstring held = L"r.csv.quindo-4000000000-1";
  const std::wstring running = L"r.csv.quindo-" + std::to_wstring(GetCurrentProcessId()) + L"-0";
  for (const std::wstring& name : {left, held, running}) Write(folder / name, kCohort);
  const HANDLE holder = CreateFileW((folder / held).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  QuindoRun run(L"--batch - -o " + Quoted(folder / L"r.csv"));
  run.Give(kCohort);
  DWORD code = 2;
  const std::string said = run.Finish(code);
  CloseHandle(holder);
  EXPECT_EQ(code, 0u) << said;
  EXPECT_EQ(said.substr(0, said.find('\n') + 1),
            "quindo --batch: removed '" + Utf16ToUtf8(left) +
                "', the temporary file of an earlier run on 'r.csv' that was stopped before its "
                "end\n");
  std::vector<std::wstring> kept = {L"r.csv", held, running};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Names(folder.path), kept);
}

// Ended by TerminateProcess while it writes, and while it waits for a held target: either way
// the folder holds the target alone, as it was. While it writes, its temporary file is hidden.
TEST(OutputFile, AnEndedRunLeavesOnlyTheTarget) {
  for (const bool whileHeld : {false, true}) {
    SCOPED_TRACE(whileHeld ? "waiting for the held target" : "writing");
    Folder folder;
    Write(folder / L"r.csv", kPrevious);
    const HANDLE held = whileHeld ? Hold(folder / L"r.csv") : INVALID_HANDLE_VALUE;
    QuindoRun run(L"--batch - -o " + Quoted(folder / L"r.csv"));
    run.Give(kCohort);
    if (whileHeld) {
      run.EndInput();
      Sleep(500);
      EXPECT_TRUE(run.Running());
    } else {
      std::vector<Entry> listing;
      for (int i = 0; i < 200 && (listing = Listing(folder.path)).size() < 2; ++i) Sleep(50);
      ASSERT_EQ(listing.size(), 2u);
      EXPECT_EQ(listing[1].name.rfind(L"r.csv.quindo-", 0), 0u);
      EXPECT_TRUE(listing[1].attributes & FILE_ATTRIBUTE_HIDDEN);
    }
    run.Kill();
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(Names(folder.path), std::vector<std::wstring>{L"r.csv"});
    EXPECT_EQ(Bytes(folder / L"r.csv"), kPrevious);
  }
}

// A new target and an existing one, the result neither hidden nor temporary; the input, the
// target and its temporary file in a folder whose names pass 260 characters.
TEST(OutputFile, NamesBeyond260CharactersWork) {
  Folder folder;
  std::wstring deep = folder.path;
  for (const wchar_t letter : std::wstring(L"abcdef")) {
    deep += L"\\" + std::wstring(50, letter);
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << GetLastError();
  }
  const std::wstring plain = deep.substr(4);  // as a user gives it, without \\?\ .
  ASSERT_GT(plain.size(), 300u);
  Write(deep + L"\\in.csv", kCohort);
  const std::string expected = Fresh(kWriters[0], folder);
  for (const char* target : {"new", "existing"}) {
    SCOPED_TRACE(target);
    QuindoRun run(L"--batch " + Quoted(plain + L"\\in.csv") + L" -o " + Quoted(plain + L"\\r.csv"));
    DWORD code = 2;
    const std::string said = run.Finish(code);
    EXPECT_EQ(code, 0u) << said;
    EXPECT_EQ(Bytes(deep + L"\\r.csv"), expected);
    const std::vector<Entry> listing = Listing(deep);
    ASSERT_EQ(listing.size(), 2u);
    EXPECT_EQ(listing[1].name, L"r.csv");
    EXPECT_EQ(listing[1].attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY), 0u);
  }
}

TEST(OutputFile, TheLongFormOfAFullPath) {
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      {L"C:\\a\\r.csv", L"\\\\?\\C:\\a\\r.csv"},
      {L"\\\\server\\share\\r.csv", L"\\\\?\\UNC\\server\\share\\r.csv"},
      {L"\\\\?\\C:\\a\\r.csv", L"\\\\?\\C:\\a\\r.csv"},
      {L"\\\\?\\UNC\\server\\share\\r.csv", L"\\\\?\\UNC\\server\\share\\r.csv"},
      {L"\\\\.\\NUL", L"\\\\.\\NUL"},
  };
  for (const auto& [full, prefixed] : cases) EXPECT_EQ(WithLongPathPrefix(full), prefixed);
}

}  // namespace
}  // namespace quindo::win32
