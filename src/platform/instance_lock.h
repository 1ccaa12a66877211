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
  // Takes the lock named after title in folder; held() tells whether it was
  // free, heldElsewhere() whether another run has it.
  InstanceLock(const std::string& title, const std::filesystem::path& folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  bool held() const { return fd_ >= 0; }
  bool heldElsewhere() const { return heldElsewhere_; }
  // Why the lock could not be taken when nobody else holds it (no folder,
  // a folder that is not the user's own, no file locks); empty otherwise.
  const std::string& problem() const { return problem_; }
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
  bool heldElsewhere_ = false;
  std::string problem_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace wavenel
