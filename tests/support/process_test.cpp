// The harness's programs: one that a test has stopped (SIGSTOP) stays stopped when the test's
// process group is orphaned, as it is when the shell job that started a run in the background
// ends; the kernel then hangs up (SIGHUP) the stopped processes of that group.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/x_session.h"

namespace quindo::xtest {
namespace {

// The state letter of /proc/PID/stat ('T' stopped, 'Z' ended), or '?' when it cannot be read.
char StateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const std::size_t name = line.rfind(')');
  return name != std::string::npos && name + 2 < line.size() ? line[name + 2] : '?';
}

bool ReadByte(int fd, char* byte, int timeoutMs) {
  pollfd reader{fd, POLLIN, 0};
  return poll(&reader, 1, timeoutMs) > 0 && read(fd, byte, 1) == 1;
}

void WriteByte(int fd, char byte) {
  if (write(fd, &byte, 1) != 1) _exit(2);
}

TEST(ProcessTest, AStoppedProgramOutlivesTheOrphaningOfTheTestsProcessGroup) {
  int stopped[2], linkGone[2], answer[2];
  ASSERT_EQ(pipe(stopped), 0);
  ASSERT_EQ(pipe(linkGone), 0);
  ASSERT_EQ(pipe(answer), 0);
  // The link stands for the shell job that started the run: it makes a process group, the only
  // tie of that group to this session, and its child in the group stands for the test, which
  // starts a program and stops it. The link's end orphans the group.
  const pid_t link = fork();
  ASSERT_GE(link, 0);
  if (link == 0) {
    setpgid(0, 0);
    const pid_t test = fork();
    if (test == 0) {
      Process program("sleep", {"60"}, {}, "");
      int status = 0;
      if (program.pid() <= 0 || kill(program.pid(), SIGSTOP) != 0 ||
          waitpid(program.pid(), &status, WUNTRACED) != program.pid() || !WIFSTOPPED(status)) {
        _exit(1);
      }
      WriteByte(stopped[1], 's');
      char gone = 0;
      const bool told = ReadByte(linkGone[0], &gone, 20000);
      WriteByte(answer[1], told ? StateOf(program.pid()) : '?');
      program.Kill(SIGKILL);
      _exit(0);
    }
    char byte = 0;
    const bool ready = test > 0 && ReadByte(stopped[0], &byte, 20000);
    if (!ready && test > 0) kill(test, SIGKILL);
    _exit(ready ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(link, &status, 0), link);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program was not stopped";
  // The link has ended: whatever the kernel sends the orphaned group has been sent.
  WriteByte(linkGone[1], 'g');
  char state = 0;
  ASSERT_TRUE(ReadByte(answer[0], &state, 20000)) << "no answer from the stand-in test";
  EXPECT_EQ(state, 'T') << "the stopped program did not stay stopped (ended: 'Z')";
  for (const int fd : {stopped[0], stopped[1], linkGone[0], linkGone[1], answer[0], answer[1]}) {
    close(fd);
  }
}

}  // namespace
}  // namespace quindo::xtest
