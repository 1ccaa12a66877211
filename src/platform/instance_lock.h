#pragma once
// The single-instance lock, named by the product title, in the user's
// runtime folder; its holder takes "show" requests from later starts.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace wavenel {

class InstanceLock {
 public:
  // Takes the lock named after title in folder; held() tells whether it was
  // free, heldElsewhere() whether another run has it.
  InstanceLock(const std::string& title, const std::filesystem::path& folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  bool held() const;
  bool heldElsewhere() const;
  // Why the lock could not be taken when nobody else holds it (no folder,
  // a folder that is not the user's own, no file locks); empty otherwise.
  const std::string& problem() const;
  // Gives the lock up (and stops listening); calling it again does nothing.
  void release();

  // While held: calls onShow (on a listener thread) for every "show" request.
  void listen(std::function<void()> onShow);
  // Asks the holder of the lock to show its window; false when nobody listens.
  bool requestShow() const;

  // The title as a safe file name: no folder separators, no leading dot.
  static std::string fileName(const std::string& title);

 private:
  struct State;  // the system's lock and its listener
  std::unique_ptr<State> state_;
};

}  // namespace wavenel
