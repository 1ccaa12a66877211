// The render pass of one frame: backdrop, clouds, the debug view's light
// markers, the pole and the flag, each with the states it needs, set every
// frame in a fixed order.

#include <array>

#include "scene/flag_saver_app.h"
#include "scene/scene_device.h"
#include "scene/scene_state.h"
#include "scene/view_framing.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

constexpr std::uint32_t kClearColour = 0x444444;

struct MarkerVertex {
  float x, y, z, nx, ny, nz, tu, tv;
};

// A square of side 1 at z = 0, one of side 0.2 at z = -0.5, and the
// large square's side midpoints; normals as listed, not normalised.
constexpr std::array<MarkerVertex, 16> kMarker{{
    {-0.5f, -0.5f, 0, -0.5f, -0.5f, 0, 0, 0},
    {-0.5f, 0.5f, 0, -0.5f, 0.5f, 0, 0, -1},
    {0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 1, -1},
    {0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 1, 0},
    {-0.1f, -0.1f, -0.5f, -0.1f, -0.1f, -0.8f, 0.4f, -0.6f},
    {-0.1f, 0.1f, -0.5f, -0.1f, 0.1f, -0.8f, 0.4f, -0.4f},
    {0.1f, 0.1f, -0.5f, 0.1f, 0.1f, -0.8f, 0.6f, -0.4f},
    {0.1f, -0.1f, -0.5f, 0.1f, -0.1f, -0.8f, 0.6f, -0.6f},
    {-0.1f, -0.1f, -0.5f, -0.1f, -0.1f, -0.8f, 0.4f, -0.6f},
    {-0.1f, 0.1f, -0.5f, -0.1f, 0.1f, -0.8f, 0.4f, -0.4f},
    {0.1f, 0.1f, -0.5f, 0.1f, 0.1f, -0.8f, 0.6f, -0.4f},
    {0.1f, -0.1f, -0.5f, 0.1f, -0.1f, -0.8f, 0.6f, -0.6f},
    {-0.5f, 0, 0, -1, 0, 0, 0, -0.5f},
    {0, 0.5f, 0, 0, 1, 0, 0.5f, 0},
    {0.5f, 0, 0, 1, 0, 0, 1, -0.5f},
    {0, -0.5f, 0, 0, -1, 0, 0.5f, -1},
}};
constexpr std::array<std::uint16_t, 17> kMarkerStrip{0, 4, 15, 7, 3, 11, 14, 6, 2, 10, 13, 5, 1, 9, 12, 8, 0};

void stage0(RenderDevice& d, TextureStageState state, std::uint32_t value) { d.setTextureStageState(0, state, value); }

}  // namespace

void FlagSaverApp::setRenderStatesForBackdrop(RenderDevice& d) {
  stage0(d, TextureStageState::AlphaArg1, D3DTA_TEXTURE);
  stage0(d, TextureStageState::AlphaArg2, D3DTA_DIFFUSE);
  stage0(d, TextureStageState::AlphaOp, D3DTOP_MODULATE);
  stage0(d, TextureStageState::ColorArg1, D3DTA_TEXTURE);
  stage0(d, TextureStageState::ColorArg2, D3DTA_DIFFUSE);
  stage0(d, TextureStageState::ColorOp, D3DTOP_MODULATE);
  d.setRenderState(RenderState::AlphaTestEnable, 0);
  d.setRenderState(RenderState::SpecularEnable, 0);
  // Magnified all over the target, the sky never uses its minification
  // filter: the same filter both ways spares the rasterizer choosing one
  // per pixel, and leaves every pixel as it was.
  stage0(d, TextureStageState::MinFilter, backdropMagnified() ? D3DTFN_LINEAR : D3DTFN_POINT);
  stage0(d, TextureStageState::MagFilter, D3DTFG_FLATCUBIC);
  d.setRenderState(RenderState::ZEnable, 0);
  d.setRenderState(RenderState::ZWriteEnable, 0);
  stage0(d, TextureStageState::Address, D3DTADDRESS_CLAMP);
}

bool FlagSaverApp::backdropMagnified() {
  const SceneDevice& sd = sceneDevice();
  const FlagCloth& sky = backdropCloth();
  return wavenel::backdropMagnified(framed_.fieldOfView, sd.height, sky.mesh.width, sky.mesh.height, sky.image.width,
                                    sky.image.height, sky.mesh.origin.z - kEye.z);
}

Status FlagSaverApp::drawScene() {
  SceneDevice& sd = sceneDevice();
  if (!sd) return S_OK;
  RenderDevice& d = *sd.device;
  SceneState& s = sceneState();
  const bool wireframe = wireframeIndex() != 0;
  // (The back buffer's lock and unlock only waited for the previous
  // frame; the device here needs no such wait.) The target is cleared in
  // wireframe and in the counted frames after a rebuild, the depth buffer
  // always.
  const Rect all{0, 0, std::int32_t(sd.width), std::int32_t(sd.height)};
  const bool clearTarget = wireframe || s.clearCounter > 0;
  if (s.clearCounter > 0) --s.clearCounter;
  sd.viewport->clear2(1, &all, D3DCLEAR_ZBUFFER | (clearTarget ? D3DCLEAR_TARGET : 0), kClearColour, 1.0f, 0);
  if (d.beginScene() < 0) return S_OK;
  // The backdrop, always white and solid.
  setRenderStatesForBackdrop(d);
  // Solid, it covers the whole target: blending would only read back
  // every pixel to weigh it by zero.
  d.setRenderState(RenderState::AlphaBlendEnable, 0);
  const Vector3 colour = s.materialColour;
  s.materialColour = {1, 1, 1};
  backdropDevice_.draw(material_, false);
  s.materialColour = colour;
  // The clouds keep the point filter the sky had before.
  stage0(d, TextureStageState::MinFilter, D3DTFN_POINT);
  // Clouds, their transparent texels cut out.
  d.setRenderState(RenderState::AlphaBlendEnable, 1);
  d.setRenderState(RenderState::CullMode, D3DCULL_NONE);
  d.setRenderState(RenderState::AlphaTestEnable, 1);
  d.setRenderState(RenderState::AlphaRef, 80);
  d.setRenderState(RenderState::AlphaFunc, D3DCMP_GREATEREQUAL);
  if (cloudsMade_)
    for (const CloudSprite& cloud : clouds_) cloud.drawCloud(d, wireframe);
  // The light's markers, in the debug view only.
  if (s.debugView) drawLightMarkers(d);
  // The pole and the flag, without specular highlights.
  d.setRenderState(RenderState::SpecularEnable, 0);
  drawPoleAndFlag(d);
  d.endScene();
  return S_OK;
}

void FlagSaverApp::drawPoleAndFlag(RenderDevice& d) {
  SceneState& s = sceneState();
  const bool wireframe = wireframeIndex() != 0;
  const ViewMode view = settings().viewMode;
  const bool poleInView = view == ViewMode::Scenic || view == ViewMode::Centered || view == ViewMode::Manual;
  if (!wireframe && pole_ && poleInView) {
    d.setRenderState(RenderState::ZEnable, 1);
    d.setRenderState(RenderState::ZWriteEnable, 1);
    pole_->draw(material_, false, false);
    lastMeshMaterial_ = meshMaterial(s, false);
  }
  stage0(d, TextureStageState::Address, D3DTADDRESS_CLAMP);
  stage0(d, TextureStageState::MinFilter, D3DTFN_POINT);
  stage0(d, TextureStageState::MagFilter, D3DTFG_FLATCUBIC);
  stage0(d, TextureStageState::Address, D3DTADDRESS_WRAP);
  d.setRenderState(RenderState::ZWriteEnable, 1);
  d.setRenderState(RenderState::ZEnable, 1);
  d.setRenderState(RenderState::AlphaTestEnable, 1);
  d.setRenderState(RenderState::AlphaRef, 0);
  d.setRenderState(RenderState::AlphaFunc, D3DCMP_GREATEREQUAL);
  d.setRenderState(RenderState::ShadeMode, s.shadeSelector == 1   ? D3DSHADE_PHONG
                                           : s.shadeSelector == 2 ? D3DSHADE_FLAT
                                                                  : D3DSHADE_GOURAUD);
  d.setRenderState(RenderState::CullMode, D3DCULL_NONE);
  stage0(d, TextureStageState::Address, D3DTADDRESS_CLAMP);
  d.setRenderState(RenderState::SpecularEnable, 0);
  if (s.flagTranslucent) s.diffuseAlpha = 0.93f;
  flagDevice_.draw(material_, wireframe);
  s.diffuseAlpha = 1.0f;
}

// Five markers around the light's position, lit like the flag; their
// ambient part follows the fade like the other materials.
void FlagSaverApp::drawLightMarkers(RenderDevice& d) {
  const SceneState& s = sceneState();
  const bool wireframe = wireframeIndex() != 0;
  d.setTexture(0, RenderSurface{});
  stage0(d, TextureStageState::ColorArg1, D3DTA_TEXTURE);
  stage0(d, TextureStageState::ColorArg2, D3DTA_DIFFUSE);
  stage0(d, TextureStageState::Address, D3DTADDRESS_WRAP);
  const float f = s.fade, k = s.specularFactor;
  Material m;
  m.diffuse = {f * s.materialColour.x, f * s.materialColour.y, f * s.materialColour.z, s.diffuseAlpha};
  m.ambient = {f, f, f, 1};
  m.specular = {0.1f * f * (wireframe ? 0 : k), 0.1f * f * k, 0.1f * f * k, 1};
  material_.setMaterial(m);
  std::uint32_t handle = 0;
  material_.getHandle(d, handle);
  d.setLightState(LightState::Material, handle);
  Light2 light;
  if (light_) light_.getLight(light);
  RenderMatrix saved;
  d.getTransform(TransformState::World, saved);
  const float offsets[5][2] = {{-5, -3}, {-5, 3}, {0, 0}, {5, 3}, {5, -3}};
  for (const auto& o : offsets) {
    RenderMatrix world;
    world.m[3][0] = light.position.x + o[0];
    world.m[3][1] = light.position.y + o[1];
    world.m[3][2] = light.position.z;
    d.setTransform(TransformState::World, world);
    d.drawIndexedPrimitive(wireframe ? PrimitiveType::LineStrip : PrimitiveType::TriangleStrip, D3DFVF_VERTEX,
                           kMarker.data(), std::uint32_t(kMarker.size()), kMarkerStrip.data(),
                           std::uint32_t(kMarkerStrip.size()), 0);
  }
  d.setTransform(TransformState::World, saved);
  d.setRenderState(RenderState::CullMode, D3DCULL_NONE);
  stage0(d, TextureStageState::ColorArg1, D3DTA_TEXTURE);
  stage0(d, TextureStageState::ColorArg2, D3DTA_DIFFUSE);
  d.setRenderState(RenderState::SrcBlend, D3DBLEND_SRCALPHA);
  d.setRenderState(RenderState::DestBlend, D3DBLEND_INVSRCALPHA);
  d.setRenderState(RenderState::DitherEnable, 1);
  material_.setMaterial(lastMeshMaterial_);
  d.setLightState(LightState::Material, handle);
  d.setTexture(0, RenderSurface{});
}

}  // namespace wavenel
