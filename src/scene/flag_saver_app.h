#pragma once
// The program's application class: the shell's scene hooks filled with the
// flag scene. From back to front: the sky backdrop, six drifting clouds,
// the flagpole and the waving flag, seen by a fixed camera and lit by one
// directional light and an ambient term.

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "flag/flag_cloth.h"
#include "platform/bitmap.h"
#include "platform/clock.h"
#include "scene/cloud_sprite.h"
#include "scene/flag_cloth_device.h"
#include "scene/flag_rotation.h"
#include "scene/view_framing.h"
#include "scene/x_mesh.h"
#include "shell/command_table.h"
#include "shell/render_shell.h"

namespace wavenel {

inline constexpr float kFieldOfView = 0.9305f;  // radians
inline constexpr float kViewAspect = 0.75f;     // height / width the scene was laid out for
inline constexpr float kBackdropDistance = 9000;
inline constexpr Vector3 kEye{0, 0.02f, -10}, kEyeTarget{0, 0.02f, 0};
inline constexpr int kFatalSceneExit = 100;

// The two cloth objects that live for the whole process: the flag and the
// sky backdrop ("Clouds_BG.png" on a 20 x 15 grid).
void createCloths();
void destroyCloths();
FlagCloth& flagCloth();
FlagCloth& backdropCloth();

class FlagSaverApp : public RenderShell {
 public:
  explicit FlagSaverApp(ShellHost& host, const TickClock& clock = systemClock());
  ~FlagSaverApp() override;

  Status setupScene() override;
  Status createDeviceResources(DisplayEnvironment& environment) override;
  Status releaseDeviceResources() override;
  Status drawScene() override;
  Status prepareFrame() override;
  Status updateSprites() override;
  Status rebuildSceneObjects() override;
  Status releaseSceneObjects(bool final) override;
  Status advanceScene() override;
  Status restoreTextures() override;
  void resetClearCounter() override;
  bool handleSceneCommand(const CommandRow& command) override;
  std::string currentFlagTitle() override;
  std::string tuningStatistics() override;

  // Applies the light angles to the directional light.
  void setLightDirection();

  FlagRotation& rotation() { return rotation_; }
  std::array<CloudSprite, kCloudCount>& clouds() { return clouds_; }
  XMeshFile* pole() { return pole_.get(); }
  FlagClothDevice& flagDevice() { return flagDevice_; }
  const Light2& light() const { return lightDesc_; }

  // Seeds the generator with this instead of the time (reproducible runs).
  std::optional<std::uint32_t> randomSeed;
  // How the program ends when the pole or a sprite cannot be made.
  std::function<void(int)> fatalExit;

 private:
  void seedRandom();
  void frameView();
  void stepSceneValue(const CommandRow& command);
  void switchSceneMode(SceneAction action);
  void setRenderStatesForBackdrop(RenderDevice& d);
  bool backdropMagnified();
  void drawLightMarkers(RenderDevice& d);
  void drawPoleAndFlag(RenderDevice& d);

  FlagRotation rotation_;
  std::array<CloudSprite, kCloudCount> clouds_{};
  bool cloudsMade_ = false;
  std::unique_ptr<XMeshFile> pole_;
  FlagClothDevice flagDevice_, backdropDevice_;
  RenderMaterial material_;
  RenderLight light_;
  Light2 lightDesc_;
  Material lastMeshMaterial_;
  ViewShape framed_{};  // what the projection was last set for
};

// Reads the current render target into a bitmap (top row first); empty
// without a device.
Bitmap captureRenderTarget();

// Runs frames of the shell for seconds of simulated time at fps frames
// per second, stepping clock before each; returns the last frame's status.
// stop, when given, is asked before each frame; true ends the run there.
Status runFrames(RenderShell& app, ManualClock& clock, double seconds, int fps,
                 const std::function<bool()>& stop = {});

// A headless picture: frames for seconds of simulated time (the clock
// stepped), then the last frame read back; empty when no frame was drawn.
// The application must be created on a host whose environment exists.
Bitmap snapshotScene(RenderShell& app, ManualClock& clock, double seconds, int fps = 30);

}  // namespace wavenel
