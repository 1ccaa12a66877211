#pragma once
// A dialog owner that records what the dialog asks of it.

#include <cstdint>
#include <string>
#include <vector>

#include "dialog/dialog_owner.h"

namespace wavenel::test {

class RecordingOwner : public DialogOwner {
 public:
  void pause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
  void stopFrameTimer() override { calls.push_back("stop"); }
  void startFrameTimer(std::int32_t periodMs) override { calls.push_back("start " + std::to_string(periodMs)); }
  bool isMinimised() override { return minimised; }
  void requestRebuild() override { calls.push_back("rebuild"); }
  void requestPlacement() override { calls.push_back("placement"); }
  void webSiteOpened() override { calls.push_back("site"); }
  std::uintptr_t nativeWindow() const override { return 0; }

  std::vector<std::string> calls;
  bool minimised = false;
};

}  // namespace wavenel::test
