// The batch's files on POSIX: names are bytes; the output is a temporary file in the target's
// directory, on Linux one with no name (O_TMPFILE) that gets one only once it is whole, elsewhere
// one made by mkstemp; it is renamed over the target, and signal handlers remove a named one. It
// holds an flock from its first moment to its rename, so that a later run can remove what a
// killed one left.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/batch_files.h"
#include "platform/replace_retry.h"

namespace quindo {
namespace {

// The state an interrupt reads. A handler may only read plain memory, so the name of the
// temporary file is a fixed array; `g_named` says that it holds a name to remove (set only once
// the array is whole), `g_underWay` that a replacement has begun and not ended.
char g_temporary[4096];
volatile sig_atomic_t g_named = 0;
volatile sig_atomic_t g_underWay = 0;
// The descriptor of a temporary file with no name yet, or -1 when it has a name from the start.
int g_unnamed = -1;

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
  // A file without a name goes with the process.
  if (g_named) unlink(g_temporary);
  WriteAll(g_underWay ? ": the output file is left as it was\n" : ": the output is incomplete\n");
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

// Puts `name` where the handler reads it: first withdrawn, then written whole, then published.
bool Name(const std::string& name) {
  if (name.size() >= sizeof g_temporary) return false;
  g_named = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(g_temporary, name.c_str(), name.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_named = 1;
  return true;
}

void Disarm() {
  g_named = 0;
  g_underWay = 0;
  g_unnamed = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_temporary[0] = '\0';
}

std::string Failure(const char* verb, const std::string& name, int error) {
  std::string text = std::string("cannot ") + verb + " '" + name + "': " + std::strerror(error);
  // What a share mounted from a Windows server answers while a program there holds the file.
  if (error == EBUSY) text += " (is the file open in another program?)";
  return text;
}

// What a failure's line says of a target that exists.
std::string LeftAsItWas(const std::string& name) { return "; '" + name + "' is left as it was"; }

// The permissions the target has, or those a new file would get under the umask.
mode_t ModeFor(const std::string& target) {
  struct stat replaced {};
  if (stat(target.c_str(), &replaced) == 0) return replaced.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The pattern of every temporary file of `target`: `.NAME.quindo-` and the rest of its name.
std::string TemporaryPrefix(const std::string& target) { return "." + BaseOf(target) + ".quindo-"; }

// Whether `fd` is still the file `path` names.
bool StillNamed(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The temporary files of earlier runs on `target` that no running run holds (each holds its own
// under an flock until its rename: these are what a run killed in the moment of its rename, or one
// on a file system without unnamed files, left), removed; a line for each, for standard error.
std::vector<std::string> RemoveLeftovers(const std::string& target) {
  std::vector<std::string> notices;
  const std::string directory = DirectoryOf(target);
  const std::string prefix = TemporaryPrefix(target);
  DIR* folder = opendir(directory.c_str());
  if (folder == nullptr) return notices;
  const std::string what = ", the temporary file of an earlier run on '" + BaseOf(target) + "'";
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string path = directory + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat s {};
    if (fd < 0) {
      notices.push_back("cannot remove '" + name + "'" + what + ": " + std::strerror(errno));
    } else if (fstat(fd, &s) == 0 && S_ISREG(s.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
               StillNamed(fd, path)) {
      notices.push_back(unlink(path.c_str()) == 0
                            ? "removed '" + name + "'" + what + " that was stopped before its end"
                            : "cannot remove '" + name + "'" + what + ": " + std::strerror(errno));
    }
    if (fd >= 0) close(fd);
  }
  closedir(folder);
  return notices;
}

// A file with no name in `directory`, where the system has them and can give one later (through
// /proc/self/fd); -1 with errno 0 where it has not, so that a named file is made instead.
int OpenUnnamed(const std::string& directory, mode_t mode) {
#ifdef O_TMPFILE
  if (access("/proc/self/fd", X_OK) == 0) {
    const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // A file system without them says EOPNOTSUPP; a kernel that predates them, EISDIR or EINVAL.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) errno = 0;
    return fd;
  }
#else
  (void)directory;
  (void)mode;
#endif
  errno = 0;
  return -1;
}

// Gives the unnamed file a name beside the target, `.NAME.quindo-PID-N` (set for the handler
// before it exists, so that an interrupt from here on removes it). errno when it cannot.
bool NameUnnamed(int fd, const std::string& target) {
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const std::string stem = DirectoryOf(target) + "/" + TemporaryPrefix(target) +
                           std::to_string(static_cast<long>(getpid())) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!Name(stem + std::to_string(attempt))) {
      errno = ENAMETOOLONG;
      return false;
    }
    if (linkat(AT_FDCWD, path.c_str(), AT_FDCWD, g_temporary, AT_SYMLINK_FOLLOW) == 0) return true;
    // A name of this pattern is a temporary file of a run that ended before its rename.
    if (errno != EEXIST) break;
  }
  g_named = 0;
  return false;
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::FILE* OpenFileToRead(const std::string& name, std::string& failure) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  struct stat s {};
  if (file == nullptr) {
    failure = Failure("open", name, errno);
  } else if (fstat(fileno(file), &s) == 0 && S_ISDIR(s.st_mode)) {
    // A folder opens, and fails at the first read.
    std::fclose(file);
    file = nullptr;
    failure = Failure("read", name, EISDIR);
  }
  return file;
}

int LastSystemError() { return errno; }

std::string SystemErrorText(int error) { return std::strerror(error); }

long long FileSizeOf(std::FILE* file) {
  struct stat s {};
  return fstat(fileno(file), &s) == 0 && S_ISREG(s.st_mode) ? static_cast<long long>(s.st_size)
                                                            : -1;
}

namespace {

FileIdentity IdentityOfStat(const struct stat& s) {
  if (!S_ISREG(s.st_mode)) return {};
  return {true, true, static_cast<unsigned long long>(s.st_dev),
          static_cast<unsigned long long>(s.st_ino)};
}

}  // namespace

FileIdentity IdentityOf(std::FILE* file) {
  struct stat s {};
  return fstat(fileno(file), &s) == 0 ? IdentityOfStat(s) : FileIdentity{};
}

FileIdentity IdentityOfName(const std::string& name) {
  struct stat s {};
  return stat(name.c_str(), &s) == 0 ? IdentityOfStat(s) : FileIdentity{};
}

bool BeginReplacement(const std::string& name, Replacement& replacement) {
  replacement.name = name;
  struct stat existing {};
  const bool exists = !name.empty() && stat(name.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    StopOnInterrupt();
    replacement.file = std::fopen(name.c_str(), "wb");
    replacement.target = name;
    replacement.direct = true;
    if (!replacement.file) replacement.failure = Failure("write", name, errno);
    return replacement.file != nullptr;
  }
  // Through a link, the file it names is replaced and the link stays.
  std::string target = name;
  if (char* real = realpath(name.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  // A dot name, so that a listing of the folder does not show a half-written cohort.
  const std::string temporary = DirectoryOf(target) + "/" + TemporaryPrefix(target) + "XXXXXX";
  if (target.empty() || temporary.size() >= sizeof g_temporary) {
    replacement.failure = Failure("write", name, target.empty() ? ENOENT : ENAMETOOLONG);
    return false;
  }
  // A file the user may not write is not replaced, as `>` does not write it (root may).
  if (exists && access(target.c_str(), W_OK) != 0) {
    replacement.failure = Failure("write", name, errno) + LeftAsItWas(name);
    return false;
  }
  replacement.notices = RemoveLeftovers(target);
  StopOnInterrupt();
  g_underWay = 1;
  const mode_t mode = ModeFor(target);
  int fd = OpenUnnamed(DirectoryOf(target), mode);
  if (fd >= 0) {
    g_unnamed = fd;
    flock(fd, LOCK_EX);  // no other run can see it yet
  } else if (errno == 0) {
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      // The handler sees the template until mkstemp fills it: it then removes a name that is not
      // there, never another file. mkstemp writes the chosen name into the handler's own copy.
      Name(temporary);
      fd = mkstemp(g_temporary);
      if (fd < 0) break;
      // Another run that came upon it before its lock may have removed it: then another name.
      // (A file system without flock gives no lock to anyone, and so no run removes it.)
      if ((flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ||
          !StillNamed(fd, g_temporary)) {
        close(fd);
        fd = -1;
        errno = EEXIST;
      }
    }
  }
  if (fd < 0) {
    replacement.failure = Failure("write", name, errno);
    if (exists) replacement.failure += LeftAsItWas(name);
    Disarm();
    return false;
  }
  fchmod(fd, mode);
  replacement.file = fdopen(fd, "wb");
  if (!replacement.file) {
    replacement.failure = Failure("write", name, errno);
    close(fd);
    if (g_named) unlink(g_temporary);
    Disarm();
    return false;
  }
  replacement.target = target;
  return true;
}

bool FinishReplacement(Replacement& replacement) {
  std::FILE* file = replacement.file;
  replacement.file = nullptr;
  if (replacement.direct) {
    if (std::fclose(file) == 0) return true;
    replacement.failure = Failure("write", replacement.name, errno);
    return false;
  }
  // Whole and durable first; only then does it get a name, and then the target's.
  int error = 0;
  if (std::fflush(file) != 0 || fsync(fileno(file)) != 0 ||
      (g_unnamed >= 0 && !NameUnnamed(g_unnamed, replacement.target))) {
    error = errno;
  }
  // The lock stays with a second descriptor until the file is in the target's place (or gone).
  const int held = dup(fileno(file));
  if (std::fclose(file) != 0 && error == 0) error = errno;
  const char* verb = "write";
  if (error == 0) {
    verb = "replace";
    const ReplaceOutcome outcome = RetryWhileBusy(
        [&] {
          if (rename(g_temporary, replacement.target.c_str()) == 0) return ReplaceOutcome::Done;
          error = errno;
          return error == EBUSY ? ReplaceOutcome::Busy : ReplaceOutcome::Failed;
        },
        SleepFor);
    if (outcome == ReplaceOutcome::Done) error = 0;
  }
  if (error != 0) {
    replacement.failure = Failure(verb, replacement.name, error) + LeftAsItWas(replacement.name);
    if (g_named) unlink(g_temporary);
  }
  if (held >= 0) close(held);
  Disarm();
  return error == 0;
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
  if (g_named) unlink(g_temporary);
  Disarm();
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

const char* EndOfInputKeys() { return "Ctrl+D"; }

void UseBinaryStandardStreams() {}

void StopOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace quindo
