// One phone, one run: a lock on a phone's address across every process of this user (two
// windows, a window and a cron job), held for one run's whole exchange with that phone, so that
// no run writes a block that another run's write has made stale. A lock file per address under
// the user's runtime folder ($XDG_RUNTIME_DIR, else the settings tree), taken with flock: the
// kernel drops it when the process ends, however it ends. Any thread; one object per holder.
#pragma once
#include <functional>
#include <string>

class PhoneLock {
 public:
  PhoneLock() = default;
  ~PhoneLock() { Release(); }
  PhoneLock(const PhoneLock&) = delete;
  PhoneLock& operator=(const PhoneLock&) = delete;

  // Takes the lock of address, waiting up to waitMs while another holder has it. False when it
  // is still held after that or once giveUp (when given) returns true (errno EWOULDBLOCK), or
  // when the lock file cannot be made (errno set).
  bool Acquire(const std::string& address, int waitMs,
               const std::function<bool()>& giveUp = nullptr);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The folder of the lock files ("<runtime>/telvira-phone-locks"), made 0700 on first use.
std::string PhoneLockFolder();

// The outcome of a phone another run holds for longer than a run waits.
inline constexpr const char* kPhoneBusyReason = "another run is updating this phone";
