#pragma once
// A minimal application shell for the 3D environment: counts the hooks it
// is called through and captures the message boxes shown.

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "display/environment_hooks.h"
#include "platform/message_box.h"
#include "platform/message_box.h"

namespace wavenel::test {

class TestShell : public EnvironmentHooks {
 public:
  Status createDeviceResources(DisplayEnvironment&) override {
    ++created;
    return onCreate ? onCreate() : S_OK;
  }
  Status releaseDeviceResources() override {
    ++released;
    return S_OK;
  }
  Status rebuildSceneObjects() override {
    ++sceneRebuilt;
    return S_OK;
  }
  Status releaseSceneObjects(bool) override {
    ++sceneReleased;
    return S_OK;
  }
  Status prepareFrame() override {
    ++prepared;
    return S_OK;
  }
  Status restoreTextures() override {
    ++restored;
    return S_OK;
  }
  void resetClearCounter() override { clearCounter = 3; }
  const std::string& windowTitle() const override { return title; }
  void pause(bool on) override { pauseCount = std::max(0, pauseCount + (on ? 1 : -1)); }
  bool activeAndReady() const override { return pauseCount == 0; }
  bool rebuildRequested() const override { return rebuildRequest; }
  void setRebuildRequest(bool on) override { rebuildRequest = on; }
  bool takePlacementRequest() override { return std::exchange(placementRequest, false); }
  void showStatistics() override { statistics = true; }
  void suppressPasswordCheck(std::uint32_t ms) override { suppressedMs = ms; }
  void requestClose() override { closeRequested = true; }
  void invalidateScreen() override { ++invalidated; }

  std::function<Status()> onCreate;
  int created = 0, released = 0, sceneRebuilt = 0, sceneReleased = 0, prepared = 0, restored = 0;
  int clearCounter = 0, pauseCount = 0, invalidated = 0;
  bool rebuildRequest = false, placementRequest = false, statistics = false, closeRequested = false;
  std::uint32_t suppressedMs = 0;
  std::string title = " Flags";
};

// Records every message box and answers questions; restores the presenters.
class CapturedMessages {
 public:
  CapturedMessages() {
    setMessagePresenter([this](const MessageBoxRequest& r) { shown.push_back(r); });
    setQuestionPresenter([this](const MessageBoxRequest& r) {
      asked.push_back(r);
      return answer ? answer(r) : false;
    });
  }
  ~CapturedMessages() {
    setMessagePresenter(nullptr);
    setQuestionPresenter(nullptr);
  }
  CapturedMessages(const CapturedMessages&) = delete;
  CapturedMessages& operator=(const CapturedMessages&) = delete;

  std::vector<MessageBoxRequest> shown, asked;
  std::function<bool(const MessageBoxRequest&)> answer;
};

}  // namespace wavenel::test
