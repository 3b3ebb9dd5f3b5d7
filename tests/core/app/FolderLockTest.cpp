#include "app/FolderLock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "TempDir.h"

using namespace kv;
using namespace kv::test;

TEST(FolderLock, OneHolderAtATimeAcrossProcessesAndFreedWhenTheHolderGoes) {
  TempDir dir;
  {
    FolderLock first = FolderLock::TryLock(dir.path());
    ASSERT_TRUE(first.Held());
    EXPECT_EQ(FolderLock::TryLock(dir.path()).GetState(), FolderLock::State::Busy);
    // Another process sees the folder busy too.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(FolderLock::TryLock(dir.path()).GetState() == FolderLock::State::Busy ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    FolderLock moved = std::move(first);
    EXPECT_TRUE(moved.Held());
    EXPECT_EQ(FolderLock::TryLock(dir.path()).GetState(), FolderLock::State::Busy);
  }
  EXPECT_TRUE(FolderLock::TryLock(dir.path()).Held());

  const FolderLock missing = FolderLock::TryLock(dir / "no-such-folder");
  EXPECT_EQ(missing.GetState(), FolderLock::State::Failed);
  EXPECT_NE(missing.Message().find("no-such-folder"), std::string::npos);
}

// Waiting for the lock: the waiter is told once that another holder has it, and gets it as soon
// as that holder goes (here: when told, the holder process ends).
TEST(FolderLock, AWaiterIsToldOnceAndGetsTheLockWhenTheHolderGoes) {
  TempDir dir;
  int held[2], go[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const FolderLock lock = FolderLock::TryLock(dir.path());
    char c = lock.Held() ? 'h' : 'n';
    (void)!::write(held[1], &c, 1);
    (void)!::read(go[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(held[0], &c, 1), 1);
  ASSERT_EQ(c, 'h');
  int told = 0;
  FolderLock lock = FolderLock::Wait(dir.path(), [&] {
    ++told;
    (void)!::write(go[1], "g", 1);
  });
  EXPECT_TRUE(lock.Held());
  EXPECT_EQ(told, 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  for (int fd : {held[0], held[1], go[0], go[1]}) ::close(fd);

  // Free: taken at once, nobody told.
  told = 0;
  lock.Release();
  const FolderLock again = FolderLock::Wait(dir.path(), [&] { ++told; });
  EXPECT_TRUE(again.Held());
  EXPECT_EQ(told, 0);
}

// A holder killed in its work leaves its temporary files in the day and past-run folders: the
// next command to take the lock removes them at once. One that let the lock go leaves no mark.
TEST(FolderLock, TheNextHolderRemovesTheTemporaryFilesOfAHolderThatWasStopped) {
  TempDir dir;
  std::filesystem::create_directories(dir / "DATA");
  std::filesystem::create_directories(dir / "SEI" / "2019");
  const pid_t child = ::fork();
  if (child == 0) {
    const FolderLock lock = FolderLock::TryLock(dir.path());
    const std::string pid = std::to_string(::getpid());
    std::ofstream(dir / "SEI" / "2019" / (".2019100001.kak.btmp" + pid + "_7")) << "half";
    std::ofstream(dir / "DATA" / (".a.jvRA.tmp" + pid + "_0")) << "half";
    ::_exit(lock.Held() ? 0 : 1);  // ends holding it, as a killed process does
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir / "DATA"), {}), 1);
  {
    const FolderLock next = FolderLock::TryLock(dir.path());
    ASSERT_TRUE(next.Held());
    EXPECT_TRUE(next.EarlierHolderStopped());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "DATA"), {}), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "SEI" / "2019"), {}), 0);
  }
  EXPECT_FALSE(FolderLock::TryLock(dir.path()).EarlierHolderStopped());
}
