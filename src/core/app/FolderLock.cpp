#include "app/FolderLock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/ProgramFolders.h"
#include "text/Cp932.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace kv {

std::string FolderBusyMessage() {
  return J("別のデータ取込が実行中です。終了してから再度実行してください。");
}

FolderLock::FolderLock(FolderLock&& other) noexcept { *this = std::move(other); }

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this == &other) return *this;
  Release();
  state_ = std::exchange(other.state_, State::Unlocked);
  earlierHolderStopped_ = std::exchange(other.earlierHolderStopped_, false);
  error_ = std::move(other.error_);
#ifdef _WIN32
  handle_ = std::exchange(other.handle_, nullptr);
#else
  fd_ = std::exchange(other.fd_, -1);
#endif
  return *this;
}

namespace {

// A command stopped while it held the folder lock may have left hundreds of temporary files of
// its writes (an import, a rebuild, an analysis): removed by the one that takes over, whatever
// the time of day. The program, CSV and change folders are searched at every start anyway.
FolderLock SweptAfterStoppedHolder(FolderLock lock, const fs::path& prog, const char* lockFileName) {
  if (lock.EarlierHolderStopped() && std::string_view(lockFileName) == kFolderLockFileName) {
    const ProgramFolders folders = LocateProgramFolders(prog);
    RemoveStaleTempFiles(folders.sei, true);
    RemoveStaleTempFiles(folders.data, false);
  }
  return lock;
}

}  // namespace

FolderLock FolderLock::TryLock(const fs::path& prog, const char* lockFileName) {
  return SweptAfterStoppedHolder(Acquire(prog, lockFileName, nullptr), prog, lockFileName);
}

FolderLock FolderLock::Wait(const fs::path& prog, const std::function<void()>& onBusy, const char* lockFileName) {
  return SweptAfterStoppedHolder(Acquire(prog, lockFileName, &onBusy), prog, lockFileName);
}

std::string FolderLock::Message() const {
  switch (state_) {
    case State::Busy: return FolderBusyMessage();
    case State::Failed: return ToCp932(error_);
    default: return {};
  }
}

#ifdef _WIN32

FolderLock FolderLock::Acquire(const fs::path& prog, const char* lockFileName, const std::function<void()>* onBusy) {
  FolderLock lock;
  const fs::path file = prog / lockFileName;
  HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    lock.state_ = State::Failed;
    lock.error_ = "cannot open " + file.string() + ": error " + std::to_string(::GetLastError());
    return lock;
  }
  OVERLAPPED ov{};
  bool locked = ::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov);
  DWORD err = locked ? 0 : ::GetLastError();
  if (!locked && onBusy && (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING)) {
    if (*onBusy) (*onBusy)();
    OVERLAPPED wait{};
    locked = ::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &wait);
    err = locked ? 0 : ::GetLastError();
  }
  if (!locked) {
    ::CloseHandle(h);
    if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) {
      lock.state_ = State::Busy;
    } else {
      lock.state_ = State::Failed;
      lock.error_ = "cannot lock " + file.string() + ": error " + std::to_string(err);
    }
    return lock;
  }
  lock.handle_ = h;
  lock.state_ = State::Held;
  lock.TakeOverMark();
  return lock;
}

void FolderLock::TakeOverMark() {
  HANDLE h = static_cast<HANDLE>(handle_);
  char mark[32] = {};
  DWORD got = 0;
  earlierHolderStopped_ = ::ReadFile(h, mark, sizeof mark - 1, &got, nullptr) && got > 0;
  const std::string me = std::to_string(::GetCurrentProcessId());
  DWORD put = 0;
  if (::SetFilePointer(h, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER && ::SetEndOfFile(h))
    ::WriteFile(h, me.data(), static_cast<DWORD>(me.size()), &put, nullptr);
}

void FolderLock::ClearMark() {
  HANDLE h = static_cast<HANDLE>(handle_);
  if (::SetFilePointer(h, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER) ::SetEndOfFile(h);
}

void FolderLock::Release() {
  if (handle_) {
    ClearMark();
    OVERLAPPED ov{};
    ::UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &ov);
    ::CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
  }
  state_ = State::Unlocked;
}

#else

FolderLock FolderLock::Acquire(const fs::path& prog, const char* lockFileName, const std::function<void()>* onBusy) {
  FolderLock lock;
  const fs::path file = prog / lockFileName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    lock.state_ = State::Failed;
    lock.error_ = "cannot open " + file.string() + ": " + std::strerror(errno);
    return lock;
  }
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0 && errno == EWOULDBLOCK && onBusy) {
    if (*onBusy) (*onBusy)();
    do rc = ::flock(fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
  }
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      lock.state_ = State::Busy;
    } else {
      lock.state_ = State::Failed;
      lock.error_ = "cannot lock " + file.string() + ": " + std::strerror(err);
    }
    return lock;
  }
  lock.fd_ = fd;
  lock.state_ = State::Held;
  lock.TakeOverMark();
  return lock;
}

void FolderLock::TakeOverMark() {
  char mark[32] = {};
  earlierHolderStopped_ = ::pread(fd_, mark, sizeof mark - 1, 0) > 0;
  const std::string me = std::to_string(::getpid());
  if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, me.data(), me.size(), 0);
}

void FolderLock::ClearMark() { (void)!::ftruncate(fd_, 0); }

void FolderLock::Release() {
  if (fd_ >= 0) {
    ClearMark();
    ::close(fd_);  // closing the last descriptor releases the flock
    fd_ = -1;
  }
  state_ = State::Unlocked;
}

#endif

}  // namespace kv
