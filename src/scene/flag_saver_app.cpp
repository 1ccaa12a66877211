#include "scene/flag_saver_app.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "display/display_devices.h"
#include "display/display_environment.h"
#include "flag/device_records.h"
#include "library/flag_catalog.h"
#include "library/texts.h"
#include "platform/random.h"
#include "scene/scene_device.h"
#include "scene/scene_state.h"
#include "scene/texture_store.h"
#include "scene/view_framing.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Cloths {
  std::unique_ptr<FlagCloth> flag, backdrop;
};

Cloths& cloths() {
  static Cloths c;
  return c;
}

RenderMatrix toRender(const Matrix4& m) {
  RenderMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[i][j];
  return r;
}

// The device record the scene draws with, from the environment just made.
bool takeEnvironment(DisplayEnvironment& env) {
  if (!env.device()) return false;
  SceneDevice& d = sceneDevice();
  d.system = &env.direct3D();
  d.device = &env.device();
  d.viewport = &env.viewport();
  d.renderTarget = &env.renderTarget();
  d.width = env.renderWidth();
  d.height = env.renderHeight();
  DeviceRecord* record = nullptr;
  getSelection(nullptr, &record);
  d.hardware = record && record->isHardware;
  d.twoTextureStages = env.twoTextureStages();
  return true;
}

}  // namespace

void createCloths() {
  Cloths& c = cloths();
  if (c.flag) return;
  c.flag = std::make_unique<FlagCloth>(true);
  c.backdrop = std::make_unique<FlagCloth>(false);
  c.backdrop->loadImage("Clouds_BG.png");
  c.backdrop->buildGrid(20, 15);
}

void destroyCloths() {
  cloths().flag.reset();
  cloths().backdrop.reset();
}

FlagCloth& flagCloth() {
  createCloths();
  return *cloths().flag;
}

FlagCloth& backdropCloth() {
  createCloths();
  return *cloths().backdrop;
}

FlagSaverApp::FlagSaverApp(ShellHost& host, const TickClock& clock)
    : RenderShell(host, clock),
      fatalExit([](int code) { std::exit(code); }),
      flagDevice_(flagCloth()),
      backdropDevice_(backdropCloth()) {
  textureStore().setClothOwners(&flagDevice_, &backdropDevice_);
  rotation_.startFarInPast(clock.now());
}

FlagSaverApp::~FlagSaverApp() {
  textureStore().setClothOwners(nullptr, nullptr);
  flagDevice_.releaseTileTextures();
  backdropDevice_.releaseTileTextures();
  pole_.reset();
  textureStore().clear();
  light_.release();
  material_.release();
}

void FlagSaverApp::seedRandom() {
  runtimeRandom().seed(randomSeed ? *randomSeed : std::uint32_t(std::time(nullptr)));
}

Status FlagSaverApp::setupScene() {
  SceneState& s = sceneState();
  s.ambientBrightness = {1, 1, 1};
  s.materialColour = {0.5f, 0.5f, 0.5f};
  windState().direction = {1.0f, 0.1f, 0.0f};
  rotation_.list.fill(0);
  seedRandom();
  rebuildList(rotation_, settings().randomizeFlags != 0, runtimeRandom());
  rebuildSceneObjects();
  return S_OK;
}

Status FlagSaverApp::rebuildSceneObjects() {
  pole_ = std::make_unique<XMeshFile>();
  Status result = pole_->load("flagpole.x");
  RandomSource& random = runtimeRandom();
  for (int i = 0; i < kCloudCount; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Cloud%1d.dds", i % 6);
    textureStore().addTexture(name);  // a missing texture only hides its sprite
    CloudSprite& cloud = clouds_[std::size_t(i)];
    result |= cloud.createCloud(name, 2, 2);
    cloud.velocity = {0.1f * float(i % 2 + 1), 0, 0};
    const auto y = float(7 * random.r11());
    const auto x = float(-10 * random.r01() - 11);
    cloud.placeCloud({x, y, 0});
  }
  cloudsMade_ = true;
  if (result < 0 && fatalExit) fatalExit(kFatalSceneExit);
  rotation_.position = -1;
  seedRandom();
  clothSimulation().resetCloth();
  clothSimulation().dropped = false;
  return result;
}

Status FlagSaverApp::releaseSceneObjects(bool) {
  rotation_.restartRequest = true;
  clouds_ = {};
  cloudsMade_ = false;
  pole_.reset();
  return S_OK;
}

Status FlagSaverApp::createDeviceResources(DisplayEnvironment& environment) {
  if (!takeEnvironment(environment)) return E_FAIL;
  SceneDevice& sd = sceneDevice();
  RenderDevice& d = *sd.device;
  // The material.
  if (sd.system->createMaterial(material_) < 0) return E_FAIL;
  std::uint32_t handle = 0;
  material_.getHandle(d, handle);
  d.setLightState(LightState::Material, handle);
  d.setLightState(LightState::Ambient, 0xFF000000u);
  // The light.
  if (sd.system->createLight(light_) < 0) return E_FAIL;
  initLight(lightDesc_, D3DLIGHT_PARALLELPOINT, 2.0f, -7.0f, -1.3f);
  light_.setLight(lightDesc_);
  sd.viewport->addLight(light_);
  setLightDirection();
  // Viewport, view and projection.
  Viewport2 viewport;
  sd.viewport->getViewport2(viewport);
  Matrix4 view;
  setIdentity(view);
  setLookAt(view, kEye, kEyeTarget, {0, 1, 0});
  std::array<float, 16> viewRows;
  for (int i = 0; i < 16; ++i) viewRows[std::size_t(i)] = view.m[i / 4][i % 4];
  setViewMatrix(viewRows);
  // Transforms and states.
  d.setTransform(TransformState::World, RenderMatrix{});
  framed_ = ViewShape{};
  frameView();
  d.setTextureStageState(0, TextureStageState::ColorArg1, D3DTA_TEXTURE);
  d.setTextureStageState(0, TextureStageState::ColorArg2, D3DTA_DIFFUSE);
  d.setTextureStageState(0, TextureStageState::ColorOp, D3DTOP_MODULATE);
  d.setTextureStageState(0, TextureStageState::MinFilter, D3DTFN_ANISOTROPIC);
  d.setTextureStageState(0, TextureStageState::MagFilter, D3DTFG_POINT);
  d.setRenderState(RenderState::SrcBlend, D3DBLEND_SRCALPHA);
  d.setRenderState(RenderState::DestBlend, D3DBLEND_INVSRCALPHA);
  d.setRenderState(RenderState::DitherEnable, 1);
  return S_OK;
}

Status FlagSaverApp::releaseDeviceResources() {
  textureStore().releaseTextures();
  if (sceneDevice() && light_) sceneDevice().viewport->deleteLight(light_);
  light_.release();
  material_.release();
  sceneDevice() = SceneDevice{};
  return S_OK;
}

// The environment's objects were taken when its device resources were made.
Status FlagSaverApp::restoreTextures() { return textureStore().restoreTextures(); }

// The projection and the backdrop for the target's shape and the view,
// set again only when either changes.
void FlagSaverApp::frameView() {
  SceneDevice& sd = sceneDevice();
  if (!sd) return;
  const ViewShape shape = viewShape(sd.width, sd.height, settings().viewMode);
  if (shape.fieldOfView == framed_.fieldOfView && shape.aspect == framed_.aspect && shape.shift == framed_.shift)
    return;
  framed_ = shape;
  Matrix4 projection;
  setIdentity(projection);
  setPerspective(projection, shape.fieldOfView, shape.aspect, 1, 10000);
  projection.m[2][1] = shape.shift;  // times the depth, which the division takes out again
  sd.device->setTransform(TransformState::Projection, toRender(projection));
  backdropCloth().placeAsBackdrop(kEye, kEyeTarget, shape.backdropFov, shape.aspect, kBackdropDistance);
}

void FlagSaverApp::resetClearCounter() { sceneState().clearCounter = 3; }

void FlagSaverApp::setLightDirection() {
  const SceneState& s = sceneState();
  const float s1 = std::sin(s.lightAngleA * kPi / 180), s2 = std::sin(s.lightAngleB * kPi / 180);
  const float s3 = 1 - std::max(std::fabs(s1), std::fabs(s2));
  if (light_) light_.getLight(lightDesc_);
  lightDesc_.type = D3DLIGHT_DIRECTIONAL;
  lightDesc_.position = {0, 0, 0};
  lightDesc_.direction = {s1, s2, s3};
  if (light_) light_.setLight(lightDesc_);
}

Status FlagSaverApp::prepareFrame() {
  if (!sceneDevice()) return S_OK;
  frameView();
  lightDesc_.color = {1, 1, 1, 1};
  if (light_) light_.setLight(lightDesc_);
  const Vector3 a = sceneState().ambientBrightness;
  auto c = [](float v) { return std::uint32_t(std::trunc(200 * std::clamp(v, 0.0f, 1.0f))); };
  sceneDevice().device->setLightState(LightState::Ambient, 0xFF000000u | c(a.x) << 16 | c(a.y) << 8 | c(a.z));
  return S_OK;
}

Status FlagSaverApp::advanceScene() {
  const SaverSettings& s = settings();
  RotationContext c;
  c.now = clock().now();
  c.switchDelaySeconds = s.switchDelay;
  c.randomize = s.randomizeFlags != 0;
  c.viewMode = s.viewMode;
  c.leftButtonHeld = leftButtonHeld();
  c.debugView = sceneState().debugView;
  c.flag = &flagCloth();
  c.cloth = &clothSimulation();
  XFrameNode* frame = pole_ ? pole_->findFrame("WholeFish") : nullptr;
  c.poleMatrix = frame ? &frame->matrix : nullptr;
  c.wind = &windState();
  c.windInput.steering = {leftButtonHeld(), pointerX(), pointerY(), std::max(1, int(sceneDevice().width)),
                          std::max(1, int(sceneDevice().height))};
  c.windInput.windMode = s.windMode;
  c.windInput.viewMode = s.viewMode;
  c.clock = &clock();
  c.random = &runtimeRandom();
  const Status status = advanceRotation(rotation_, c);
  sceneState().fade = rotation_.fade;
  return status;
}

Status FlagSaverApp::updateSprites() {
  const std::uint32_t now = clock().now();
  const float f = sceneState().fade;
  for (CloudSprite& cloud : clouds_) {
    cloud.updateCloud(now, sceneDevice().height);
    cloudColour() = {f, f, f};
  }
  return S_OK;
}

std::string FlagSaverApp::currentFlagTitle() {
  CatalogRecord* record = findRecord(rotation_.currentId());
  const char* title = record ? recordTitle(*record) : nullptr;
  return title ? title : RenderShell::currentFlagTitle();
}

std::string FlagSaverApp::tuningStatistics() {
  const SceneState& s = sceneState();
  const ClothSimulation& cloth = clothSimulation();
  const Vector3 w = windState().direction;
  char line[256];
  std::snprintf(line, sizeof line,
                "mesh: (%d)%dx%d|amb(%1.2f,%1.2f,%1.2f) light(%1.2f,%1.2f %1.2f,%1.2f,%1.2f) spec %1.2f wind(%1.2f,%1.2f)",
                flagCloth().trianglePattern, cloth.columns, kClothRows, double(s.ambientBrightness.x),
                double(s.ambientBrightness.y), double(s.ambientBrightness.z), double(s.lightAngleA),
                double(s.lightAngleB), double(s.materialColour.x), double(s.materialColour.y),
                double(s.materialColour.z), double(s.specularFactor), double(w.y), double(w.z));
  return line;
}

Bitmap captureRenderTarget() {
  SceneDevice& d = sceneDevice();
  if (!d || !d.renderTarget || !*d.renderTarget) return {};
  SurfaceDesc desc;
  if (d.renderTarget->lock(desc, DDLOCK_WAIT | DDLOCK_READONLY) < 0) return {};
  Bitmap out(int(desc.width), int(desc.height));
  for (std::uint32_t y = 0; y < desc.height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(desc.surface) + std::size_t(y) * std::size_t(desc.pitch);
    for (std::uint32_t x = 0; x < desc.width; ++x)
      out.setPixel(int(x), int(y), argb(255, row[4 * x + 2], row[4 * x + 1], row[4 * x]));
  }
  d.renderTarget->unlock();
  return out;
}

Status runFrames(RenderShell& app, ManualClock& clock, double seconds, int fps, const std::function<bool()>& stop) {
  const int frames = std::max(1, int(std::lround(seconds * std::max(1, fps))));
  Status status = S_OK;
  double t = 0;
  for (int i = 0; i < frames && !(stop && stop()); ++i) {
    const double next = t + 1000.0 / std::max(1, fps);
    clock.advance(std::uint32_t(std::lround(next) - std::lround(t)));
    t = next;
    status = app.frame();
  }
  return status;
}

Bitmap snapshotScene(RenderShell& app, ManualClock& clock, double seconds, int fps) {
  if (runFrames(app, clock, seconds, fps) < 0) return {};
  return captureRenderTarget();
}

}  // namespace wavenel
