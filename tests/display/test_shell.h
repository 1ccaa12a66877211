#pragma once
// A minimal scene for the 3D environment: counts the hooks it is called
// through; and a capture of the message boxes shown.

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "display/scene_hooks.h"
#include "platform/message_box.h"

namespace wavenel::test {

class TestShell : public SceneHooks {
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

  std::function<Status()> onCreate;
  int created = 0, released = 0, sceneRebuilt = 0, sceneReleased = 0, prepared = 0, restored = 0;
  int clearCounter = 0;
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
