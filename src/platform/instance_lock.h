#pragma once
// The single-instance lock: an advisory lock on a file named by the product
// title in the runtime folder, and a UNIX socket beside it on which the
// holder takes "show" requests from later starts.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace wavenel {

class InstanceLock {
 public:
  // Takes the lock named after title in folder; held() tells whether it was free.
  InstanceLock(const std::string& title, const std::filesystem::path& folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Gives the lock up (and stops listening); calling it again does nothing.
  void release();

  // While held: calls onShow (on a listener thread) for every "show" request.
  void listen(std::function<void()> onShow);
  // Asks the holder of the lock to show its window; false when nobody listens.
  bool requestShow() const;

  // The title as a safe file name: no folder separators, no leading dot.
  static std::string fileName(const std::string& title);

 private:
  void stopListening();

  std::filesystem::path lockPath_, socketPath_;
  int fd_ = -1;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace wavenel
