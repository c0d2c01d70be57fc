// The batch's files on POSIX: names are bytes, a temporary file made by mkstemp beside the target
// and renamed over it, and signal handlers that remove it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/batch_files.h"

namespace quindo {
namespace {

// The temporary file an interrupt removes: set before the file exists (the handler then removes
// a name that is not there yet, or it), cleared once it is renamed or removed. A handler may only
// read plain memory, so the name is a fixed array.
char g_temporary[4096];
volatile sig_atomic_t g_temporaryArmed = 0;

void WriteAll(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

void OnSignal(int signal) {
  const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
  WriteAll("quindo --batch: stopped by ");
  WriteAll(name);
  if (g_temporaryArmed) {
    unlink(g_temporary);
    WriteAll(": the output file is left as it was\n");
  } else {
    WriteAll(": the output is incomplete\n");
  }
  _exit(130);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Disarm() {
  g_temporaryArmed = 0;
  g_temporary[0] = '\0';
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::FILE* OpenFileToRead(const std::string& name) { return std::fopen(name.c_str(), "rb"); }

FileIdentity IdentityOf(std::FILE* file) {
  struct stat s {};
  if (fstat(fileno(file), &s) != 0) return {};
  return {true, true, static_cast<unsigned long long>(s.st_dev),
          static_cast<unsigned long long>(s.st_ino)};
}

FileIdentity IdentityOfName(const std::string& name) {
  struct stat s {};
  if (stat(name.c_str(), &s) != 0) return {};
  return {true, true, static_cast<unsigned long long>(s.st_dev),
          static_cast<unsigned long long>(s.st_ino)};
}

bool BeginReplacement(const std::string& name, Replacement& replacement) {
  struct stat existing {};
  if (!name.empty() && stat(name.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    StopOnInterrupt();
    replacement.file = std::fopen(name.c_str(), "wb");
    replacement.target = name;
    replacement.direct = true;
    return replacement.file != nullptr;
  }
  // Through a link, the file it names is replaced and the link stays.
  std::string target = name;
  if (char* real = realpath(name.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  // A dot name, so that a listing of the folder does not show a half-written cohort.
  std::string temporary = DirectoryOf(target) + "/." + BaseOf(target) + ".quindo-XXXXXX";
  if (target.empty() || temporary.size() >= sizeof g_temporary) return false;
  StopOnInterrupt();
  // The handler sees the template until mkstemp fills it: it then removes a name that is not
  // there, never another file.
  std::memcpy(g_temporary, temporary.c_str(), temporary.size() + 1);
  g_temporaryArmed = 1;
  // mkstemp writes the chosen name into its argument, which is the handler's own copy.
  const int fd = mkstemp(g_temporary);
  if (fd < 0) {
    Disarm();
    return false;
  }
  // The permissions the target has, or those a new file would get under the umask.
  struct stat replaced {};
  mode_t mode = 0;
  if (stat(target.c_str(), &replaced) == 0) {
    mode = replaced.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  replacement.file = fdopen(fd, "wb");
  if (!replacement.file) {
    close(fd);
    unlink(g_temporary);
    Disarm();
    return false;
  }
  replacement.target = target;
  return true;
}

bool FinishReplacement(Replacement& replacement) {
  std::FILE* file = replacement.file;
  replacement.file = nullptr;
  if (replacement.direct) return std::fclose(file) == 0;
  const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed || rename(g_temporary, replacement.target.c_str()) != 0) {
    unlink(g_temporary);
    Disarm();
    return false;
  }
  Disarm();
  return true;
}

bool StartWriteback(Replacement& replacement) {
  if (std::fflush(replacement.file) != 0) return false;
#ifdef __linux__
  // Starts the writing out of every dirty page of the file, and waits for none of it. A refusal
  // (a file system without it) only leaves all of the work to the fsync.
  if (!replacement.direct) sync_file_range(fileno(replacement.file), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  return true;
}

void AbandonReplacement(Replacement& replacement) {
  if (replacement.file) std::fclose(replacement.file);
  replacement.file = nullptr;
  if (replacement.direct) return;
  unlink(g_temporary);
  Disarm();
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void UseBinaryStandardStreams() {}

void StopOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace quindo
