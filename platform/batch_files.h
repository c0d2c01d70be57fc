// The files of the batch by their names, each system its way: the program's arguments as UTF-8
// (on Windows from the wide command line, so that any name can be given), opening an input by
// that name, the identity of an open file (to refuse an output that is the input), the system's
// words for a failure, whether the standard streams are terminals, and the output written to a
// temporary file beside its target that replaces the target only once it is complete. No run
// leaves that temporary file behind, nor a cut file in the target's place.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quindo {

// The program's arguments after its name, UTF-8. POSIX: argv as it is (its bytes are the names);
// Windows: the words of GetCommandLineW.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The named file opened to read bytes; null when it cannot be, with `failure` the line that says
// why in the system's words ("cannot open 'NAME': ..."; a folder: "cannot read 'NAME': ...").
std::FILE* OpenFileToRead(const std::string& name, std::string& failure);

// The error of the last failed call on this thread (errno; on Windows GetLastError), and the
// system's words for it: strerror, or FormatMessageW and the error number ("... (error 112)").
int LastSystemError();
std::string SystemErrorText(int error);

// The size in bytes of the regular file a stream reads, or -1.
long long FileSizeOf(std::FILE* file);

// Which regular file an open stream is: device and inode on POSIX, the volume serial number and
// file index on Windows. `known` is false for anything else (a terminal or console, a device, a
// pipe, a folder) and where the system cannot tell; `volumeKnown` is false where only the index
// can be read (then the index alone decides). Standard input and output are asked of the system
// by their own handles.
struct FileIdentity {
  bool known = false;
  bool volumeKnown = false;
  unsigned long long volume = 0;
  unsigned long long index = 0;
};
FileIdentity IdentityOf(std::FILE* file);
// The identity of the file a name reaches, without creating it (unknown when there is none).
FileIdentity IdentityOfName(const std::string& name);
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.index == b.index &&
         (!a.volumeKnown || !b.volumeKnown || a.volume == b.volume);
}

// An output under construction: `file` writes the temporary file beside `target`.
struct Replacement {
  std::FILE* file = nullptr;
  std::string name;     // as the user gave it, for the messages
  std::string target;   // the file replaced: a link's own file, not the link
  bool direct = false;  // the target is no regular file (a device, a pipe): written as it is
  // Lines for standard error from BeginReplacement: each temporary file of an earlier run on the
  // same target that no running run holds (one that was killed), removed or not removable.
  std::vector<std::string> notices;
  // Why BeginReplacement or FinishReplacement failed, for the one line on standard error: the
  // file's name and the system's own reason (strerror; FormatMessageW and the error number on
  // Windows), with "is the file open in another program?" where another program holding it is
  // the likely cause; after FinishReplacement also what became of the target.
  std::string failure;
};

// Creates the temporary file in the target's directory (that of the file a link names). On Linux
// it has no name until it is whole (O_TMPFILE), where the file system has such files; elsewhere
// it is named `.NAME.quindo-XXXXXX`. On Windows it is `NAME.quindo-PID-N`, hidden, temporary and
// marked to be deleted when the process ends, however it ends. Names longer than 260 characters
// work on Windows too. A target that exists and is no regular file (/dev/null, a named pipe; NUL on
// Windows) is opened and written directly instead: it cannot be replaced, and nothing of it can
// be lost. A regular target that the user may not write (access(W_OK) on POSIX, the read-only
// attribute on Windows) is refused, as `>` refuses it, before anything is read. From its first
// moment to its rename the temporary file is held (POSIX: an flock; Windows: an open handle and
// the process id in its name), so that a later run on the same target can tell the temporary
// files of killed runs from those of running ones: it removes the former first (`notices`). From
// here until it is finished or abandoned, an interrupt (SIGINT, SIGTERM, SIGHUP; Ctrl+C,
// Ctrl+Break, a closed console) removes it, says so in one line on standard error and ends the
// program with exit code 130. False (with nothing created, `failure` set) when it cannot be made.
bool BeginReplacement(const std::string& target, Replacement& replacement);

// Writes out what is buffered, makes it durable and puts the temporary file in the target's
// place: on Linux by rename (the target's mode kept), on Windows by ReplaceFileW where the target
// exists (its ACL and attributes kept; a plain rename where the system cannot) and MoveFileExW
// where it does not; the temporary file's hidden and temporary marks go before. While another
// program holds the target (or, on Windows, the temporary file) that is tried again for about two
// seconds. False when any of it fails (`failure` set): the temporary file is then removed and the
// target is as it was (on Windows, should the target be gone by then, the new output stays under
// its temporary name, which `failure` gives).
bool FinishReplacement(Replacement& replacement);

// Hands what is buffered to the system and, where it can be asked to (Linux), has it start
// writing the file out to the disk now, so that making it durable at the end waits for little.
// Only a head start: FinishReplacement still makes it durable. False when the flush fails.
bool StartWriteback(Replacement& replacement);

// Closes and removes the temporary file; the target is as it was.
void AbandonReplacement(Replacement& replacement);

// Whether standard error is a terminal (a console on Windows), where a progress line can be
// drawn over itself; whether standard input is one, where the batch would wait for typed text.
bool StandardErrorIsTerminal();
bool StandardInputIsTerminal();

// The keys that end typed input on a terminal: "Ctrl+D" on POSIX, "Ctrl+Z and Enter" on Windows.
const char* EndOfInputKeys();

// Standard input and output carry bytes as they are: no CRLF translation, no end of file at a
// Ctrl-Z (Windows; nothing to do on POSIX).
void UseBinaryStandardStreams();

// Makes an interrupt end the program with one line on standard error and exit code 130, also
// while no replacement is under way (the output then goes to standard output).
void StopOnInterrupt();

}  // namespace quindo
