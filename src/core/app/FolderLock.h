#pragma once
// The lock of a program folder. Every command that writes the store (import, rebuild, analyses,
// repair) holds it for its run, so two of them never write one folder at once: the one that
// ended last could otherwise set "LastTime" back or interleave day files. The lock is the
// operating system's lock on the file "Korvane2.lock" in the folder (flock, LockFileEx on
// Windows); it goes with the process, so a killed command leaves no stale lock behind. The file
// itself stays. While held it holds the holder's process id, cleared when the lock is let go: a
// command that finds an id there takes over from one that was stopped (killed) in its work, and
// the temporary files that one left in the day and past-run folders are removed at once.
#include <functional>
#include <string>

#include "app/Files.h"

namespace kv {

inline constexpr const char* kFolderLockFileName = "Korvane2.lock";
// The short lock of the day-file store's write-backs: held only while a session looks at a file
// on disk and writes its own version of it, so that two processes storing records into one day
// file (two real-time writers, a timer beside an import) never replace each other's lines. It is
// a file of its own, so a command holding the folder lock still writes its day files.
inline constexpr const char* kStoreWriteLockFileName = "Korvane2.store.lock";

class FolderLock {
 public:
  enum class State { Unlocked, Held, Busy, Failed };

  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of the program folder prog without waiting: Held, or Busy when another
  // command (another process, or another lock object of this one) holds it, or Failed when the
  // lock file cannot be opened.
  static FolderLock TryLock(const fs::path& prog, const char* lockFileName = kFolderLockFileName);
  // Takes the lock, waiting for it: when another holder has it, onBusy (may be empty) is called
  // once and the call blocks until the other holder lets it go. Held, or Failed when the lock
  // file cannot be opened or locked.
  static FolderLock Wait(const fs::path& prog, const std::function<void()>& onBusy,
                         const char* lockFileName = kFolderLockFileName);

  State GetState() const { return state_; }
  bool Held() const { return state_ == State::Held; }
  // Held, and the last holder was stopped while it held the lock (it did not let it go).
  bool EarlierHolderStopped() const { return earlierHolderStopped_; }
  // CP932, for the user when the lock is not held: another import is running (Busy), or the
  // lock file and the reason (Failed).
  std::string Message() const;
  void Release();

 private:
  static FolderLock Acquire(const fs::path& prog, const char* lockFileName, const std::function<void()>* onBusy);

  // Reads the mark of the last holder and puts this process's in its place.
  void TakeOverMark();
  void ClearMark();

  State state_ = State::Unlocked;
  bool earlierHolderStopped_ = false;
  std::string error_;  // UTF-8, when Failed
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// CP932: what a command that writes the store says when another one is running in the folder.
std::string FolderBusyMessage();

}  // namespace kv
