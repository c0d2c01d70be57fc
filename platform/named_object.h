// The single-instance object a backend without a native one keeps for the guard: a small store
// of the user's own that the first instance holds for its life. It does not know what the bytes
// mean. The POSIX form (platform/os/posix/) is a file that the holder keeps locked with flock.
#pragma once

#include <cstddef>
#include <string>

namespace quindo {

enum class NamedObjectOutcome {
  Created,  // no live process held the object: this process now holds it, zero-filled
  Existed,  // another live process holds the lock; the bytes are that process's
  Failed,   // the directory or the file could not be made or opened safely
};

struct NamedObject {
  int fd = -1;          // the system's handle of the open object (POSIX: a file descriptor)
  bool holder = false;  // this process holds the lock and may write
  std::size_t size = 0;
};

// The directory that holds the named objects: $XDG_RUNTIME_DIR when it is an absolute path to a
// directory of this user with no group or other access, otherwise "quindo-<uid>" under $TMPDIR
// (or /tmp), created with mode 0700. Empty when neither is usable.
std::string NamedObjectDirectory();

// Opens (creating it when needed) the file `name` in `directory`, without following symbolic
// links, and takes the exclusive lock if no other process holds it. A name with a slash, ".",
// ".." or nothing at all fails, and so does a file that is not a regular file of this user.
NamedObjectOutcome OpenNamedObject(const std::string& directory, const std::string& name,
                                   std::size_t size, NamedObject* object);

// Reads up to `bytes` bytes from the start of the object into `buffer`, zero-filling what the
// file does not hold. Writes only when this process is the holder.
void ReadNamedObject(const NamedObject& object, unsigned char* buffer, std::size_t bytes);
bool WriteNamedObject(const NamedObject& object, const unsigned char* buffer, std::size_t bytes);

void CloseNamedObject(NamedObject* object);

}  // namespace quindo
