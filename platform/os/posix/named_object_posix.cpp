// The named object on POSIX systems: a file in a private directory, locked with flock.
#include "platform/named_object.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quindo {
namespace {

// Opens `path` as a directory of this user that nobody else may enter; -1 when it is not one.
int OpenPrivateDirectory(const std::string& path) {
  if (path.empty() || path[0] != '/') return -1;
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 077) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool IsPrivateDirectory(const std::string& path) {
  const int fd = OpenPrivateDirectory(path);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

std::string NamedObjectDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && IsPrivateDirectory(runtime)) return runtime;

  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string own = base + "/quindo-" + std::to_string(geteuid());
  if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateDirectory(own) ? own : std::string{};
}

NamedObjectOutcome OpenNamedObject(const std::string& directory, const std::string& name,
                                   std::size_t size, NamedObject* object) {
  *object = NamedObject{};
  if (!IsPlainName(name)) return NamedObjectOutcome::Failed;
  const int dirFd = OpenPrivateDirectory(directory);
  if (dirFd < 0) return NamedObjectOutcome::Failed;
  const int fd = openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  close(dirFd);
  if (fd < 0) return NamedObjectOutcome::Failed;

  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    close(fd);
    return NamedObjectOutcome::Failed;
  }
  object->fd = fd;
  object->size = size;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return NamedObjectOutcome::Existed;
    CloseNamedObject(object);
    return NamedObjectOutcome::Failed;
  }
  // Whatever an ended instance left is not this object's content: start from zeros.
  if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
    CloseNamedObject(object);
    return NamedObjectOutcome::Failed;
  }
  object->holder = true;
  return NamedObjectOutcome::Created;
}

void ReadNamedObject(const NamedObject& object, unsigned char* buffer, std::size_t bytes) {
  std::memset(buffer, 0, bytes);
  if (object.fd < 0) return;
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = pread(object.fd, buffer + done, bytes - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

bool WriteNamedObject(const NamedObject& object, const unsigned char* buffer, std::size_t bytes) {
  if (object.fd < 0 || !object.holder) return false;
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = pwrite(object.fd, buffer + done, bytes - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void CloseNamedObject(NamedObject* object) {
  if (object->fd >= 0) close(object->fd);
  *object = NamedObject{};
}

}  // namespace quindo
