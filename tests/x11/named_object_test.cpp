// The single-instance object as a locked file: who holds it, what a later opener reads, and the
// directories and files it refuses. Needs no X server.
#include "platform/named_object.h"

#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quindo {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

class NamedObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quindo-object-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name,
                          value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    nftw(directory_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

  std::string directory_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(NamedObjectTest, FirstOpenerHoldsItAndLaterOnesReadWhatItWrote) {
  NamedObject first, second;
  ASSERT_EQ(OpenNamedObject(directory_, "AppName", 8, &first), NamedObjectOutcome::Created);
  EXPECT_TRUE(first.holder);
  const std::array<unsigned char, 8> written{0x02, 0x00, 0x20, 0x00, 0, 0, 0, 0};
  ASSERT_TRUE(WriteNamedObject(first, written.data(), written.size()));

  ASSERT_EQ(OpenNamedObject(directory_, "AppName", 8, &second), NamedObjectOutcome::Existed);
  EXPECT_FALSE(second.holder);
  std::array<unsigned char, 8> read{};
  ReadNamedObject(second, read.data(), read.size());
  EXPECT_EQ(read, written);
  const std::array<unsigned char, 8> other{9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(WriteNamedObject(second, other.data(), other.size())) << "only the holder writes";
  ReadNamedObject(first, read.data(), read.size());
  EXPECT_EQ(read, written);

  struct stat info {};
  ASSERT_EQ(stat((directory_ + "/AppName").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 8);
  CloseNamedObject(&second);
  CloseNamedObject(&first);
}

// What an ended holder left is not read as a live instance's window: the next holder starts
// from zeros, as a newly created object would.
TEST_F(NamedObjectTest, NextHolderAfterTheFirstEndedStartsFromZeros) {
  NamedObject first;
  ASSERT_EQ(OpenNamedObject(directory_, "AppName", 8, &first), NamedObjectOutcome::Created);
  const std::array<unsigned char, 8> written{1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(WriteNamedObject(first, written.data(), written.size()));
  CloseNamedObject(&first);

  NamedObject next;
  ASSERT_EQ(OpenNamedObject(directory_, "AppName", 8, &next), NamedObjectOutcome::Created);
  std::array<unsigned char, 8> read{};
  ReadNamedObject(next, read.data(), read.size());
  EXPECT_EQ(read, (std::array<unsigned char, 8>{}));
  CloseNamedObject(&next);
}

// A holder in another process counts as long as it lives; killed with SIGKILL it leaves
// nothing that stops the next start.
TEST_F(NamedObjectTest, ALockHeldByAKilledProcessIsFreeAgain) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NamedObject held;
    const bool created =
        OpenNamedObject(directory_, "AppName", 8, &held) == NamedObjectOutcome::Created;
    const char answer = created ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  ASSERT_EQ(answer, 'y');

  NamedObject mine;
  EXPECT_EQ(OpenNamedObject(directory_, "AppName", 8, &mine), NamedObjectOutcome::Existed);
  CloseNamedObject(&mine);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(OpenNamedObject(directory_, "AppName", 8, &mine), NamedObjectOutcome::Created);
  CloseNamedObject(&mine);
}

TEST_F(NamedObjectTest, NamesThatAreNotPlainFileNamesFail) {
  NamedObject object;
  for (const char* name : {"", ".", "..", "a/b", "../AppName"}) {
    EXPECT_EQ(OpenNamedObject(directory_, name, 8, &object), NamedObjectOutcome::Failed) << name;
  }
}

TEST_F(NamedObjectTest, ASymbolicLinkInPlaceOfTheFileIsNotFollowed) {
  const std::string target = directory_ + "/elsewhere";
  ASSERT_EQ(symlink(target.c_str(), (directory_ + "/AppName").c_str()), 0);
  NamedObject object;
  EXPECT_EQ(OpenNamedObject(directory_, "AppName", 8, &object), NamedObjectOutcome::Failed);
  EXPECT_NE(access(target.c_str(), F_OK), 0) << "the link was followed and its target created";
}

TEST_F(NamedObjectTest, DirectoriesOthersCanEnterOrThatAreLinksAreRefused) {
  NamedObject object;
  const std::string open = directory_ + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 0755), 0);
  EXPECT_EQ(OpenNamedObject(open, "AppName", 8, &object), NamedObjectOutcome::Failed);

  const std::string link = directory_ + "/link";
  const std::string private_ = directory_ + "/private";
  ASSERT_EQ(mkdir(private_.c_str(), 0700), 0);
  ASSERT_EQ(symlink(private_.c_str(), link.c_str()), 0);
  EXPECT_EQ(OpenNamedObject(link, "AppName", 8, &object), NamedObjectOutcome::Failed);
  EXPECT_EQ(OpenNamedObject("relative", "AppName", 8, &object), NamedObjectOutcome::Failed);
}

TEST_F(NamedObjectTest, ObjectOfAnotherUserIsNeverRead) {
  if (geteuid() != 0) GTEST_SKIP() << "making a file of another user needs root";
  const std::string path = directory_ + "/AppName";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "\x01\x02\x03\x04\0\0\0\0", 8), 8);
  close(fd);
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  NamedObject object;
  EXPECT_EQ(OpenNamedObject(directory_, "AppName", 8, &object), NamedObjectOutcome::Failed);
}

TEST_F(NamedObjectTest, RuntimeDirectoryIsUsedOnlyWhenPrivate) {
  const std::string runtime = directory_ + "/runtime";
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("TMPDIR", directory_.c_str(), 1);
  EXPECT_EQ(NamedObjectDirectory(), runtime);

  const std::string own = directory_ + "/quindo-" + std::to_string(geteuid());
  ASSERT_EQ(chmod(runtime.c_str(), 0755), 0);
  EXPECT_EQ(NamedObjectDirectory(), own) << "a runtime directory others can enter";
  struct stat info {};
  ASSERT_EQ(lstat(own.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(NamedObjectDirectory(), own);
  ASSERT_EQ(chmod(own.c_str(), 0777), 0);
  EXPECT_EQ(NamedObjectDirectory(), "") << "a directory of our name that others can enter";
  ASSERT_EQ(rmdir(own.c_str()), 0);
  ASSERT_EQ(symlink(runtime.c_str(), own.c_str()), 0);
  EXPECT_EQ(NamedObjectDirectory(), "") << "a link in place of our directory";
}

}  // namespace
}  // namespace quindo
