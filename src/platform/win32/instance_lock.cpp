#include "platform/instance_lock.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

#include "platform/win32/wide_text.h"

// A named mutex in the session's namespace is the lock: Windows gives it
// up when its holder ends, even by a crash. "Show" requests are a named
// auto-reset event beside it, which the holder's listener thread waits on.
// An event rather than a window message: the lock is taken before any
// window exists and is held by runs that never make one (the dialog's),
// and a message would have to find the window by a class name that any
// program may register. The names carry the folder's, so locks in two
// folders (tests) are two locks.

namespace wavenel {
namespace fs = std::filesystem;
namespace {

// Names of locks this process holds: a mutex's owner may take it again,
// so within one process the second taker has to be turned away here.
std::mutex gHeldMutex;
std::set<std::wstring> gHeldNames;

std::uint64_t fnv1a(std::wstring_view text) {
  std::uint64_t h = 14695981039346656037ull;
  for (wchar_t c : text) {
    h ^= static_cast<std::uint64_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// "Local\<title>-<hash of the folder>"; a backslash may not follow the
// namespace's, and Windows compares folders without regard to case.
std::wstring objectName(const std::string& title, const fs::path& folder) {
  std::wstring where = fs::absolute(folder).lexically_normal().wstring();
  CharLowerBuffW(where.data(), static_cast<DWORD>(where.size()));
  while (!where.empty() && (where.back() == L'\\' || where.back() == L'/')) where.pop_back();
  wchar_t hash[17];
  swprintf(hash, 17, L"%016llx", static_cast<unsigned long long>(fnv1a(where)));
  return L"Local\\" + win32::widen(InstanceLock::fileName(title)) + L"-" + hash;
}

std::string lastErrorText(const std::string& what) {
  return what + ": Windows error " + std::to_string(GetLastError());
}

}  // namespace

struct InstanceLock::State {
  std::wstring name;
  HANDLE mutex = nullptr;  // owned while the lock is held
  bool heldElsewhere = false;
  std::string problem;
  HANDLE showEvent = nullptr, stopEvent = nullptr;
  std::thread thread;

  void stopListening();
};

InstanceLock::InstanceLock(const std::string& title, const fs::path& folder) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.name = objectName(title, folder);
  const std::lock_guard guard(gHeldMutex);
  if (gHeldNames.count(s.name)) {
    s.heldElsewhere = true;
    return;
  }
  HANDLE mutex = CreateMutexW(nullptr, FALSE, s.name.c_str());
  if (!mutex) {
    // Another user's object of that name, which this user may not open.
    if (GetLastError() == ERROR_ACCESS_DENIED) s.heldElsewhere = true;
    else s.problem = lastErrorText(win32::narrow(s.name));
    return;
  }
  // An abandoned mutex is one whose holder ended without giving it up.
  const DWORD taken = WaitForSingleObject(mutex, 0);
  if (taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED) {
    s.mutex = mutex;
    gHeldNames.insert(s.name);
    return;
  }
  if (taken == WAIT_TIMEOUT) s.heldElsewhere = true;
  else s.problem = lastErrorText(win32::narrow(s.name));
  CloseHandle(mutex);
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::held() const { return state_->mutex != nullptr; }
bool InstanceLock::heldElsewhere() const { return state_->heldElsewhere; }
const std::string& InstanceLock::problem() const { return state_->problem; }

// Given up on the thread that took it, as a mutex's ownership requires
// (the program takes and gives up its lock on the main thread).
void InstanceLock::release() {
  State& s = *state_;
  s.stopListening();
  if (!s.mutex) return;
  ReleaseMutex(s.mutex);
  CloseHandle(s.mutex);
  s.mutex = nullptr;
  const std::lock_guard guard(gHeldMutex);
  gHeldNames.erase(s.name);
}

void InstanceLock::listen(std::function<void()> onShow) {
  State& s = *state_;
  if (!held() || s.showEvent) return;
  s.showEvent = CreateEventW(nullptr, FALSE, FALSE, (s.name + L"-show").c_str());
  s.stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!s.showEvent || !s.stopEvent) {
    s.stopListening();
    return;
  }
  s.thread = std::thread([&s, onShow = std::move(onShow)] {
    const HANDLE events[2] = {s.stopEvent, s.showEvent};
    for (;;) {
      const DWORD which = WaitForMultipleObjects(2, events, FALSE, INFINITE);
      if (which != WAIT_OBJECT_0 + 1) return;
      onShow();
    }
  });
}

bool InstanceLock::requestShow() const {
  HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, (state_->name + L"-show").c_str());
  if (!event) return false;
  const bool sent = SetEvent(event) != 0;
  CloseHandle(event);
  return sent;
}

void InstanceLock::State::stopListening() {
  if (thread.joinable()) {
    SetEvent(stopEvent);
    thread.join();
  }
  for (HANDLE* h : {&showEvent, &stopEvent})
    if (*h) {
      CloseHandle(*h);
      *h = nullptr;
    }
}

}  // namespace wavenel
