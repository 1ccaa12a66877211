#pragma once
// The records and constants of the render device: surface descriptions,
// pixel formats, device descriptions, materials, lights, viewports and the
// state numbers of the fixed-function pipeline it reproduces. Values are the
// classic immediate-mode ones so that callers can use the numbers they know.

#include <array>
#include <cstdint>
#include <string>

#include "platform/status.h"

namespace wavenel {

// A 16-byte identifier of a driver or device.
struct Guid {
  std::array<std::uint8_t, 16> bytes{};
  friend bool operator==(const Guid&, const Guid&) = default;
};

// Device identifiers (our own values).
inline constexpr Guid kHardwareDeviceGuid{{0x57, 0x4e, 0x48, 0x41, 0x4c, 1}};
inline constexpr Guid kRgbDeviceGuid{{0x57, 0x4e, 0x52, 0x47, 0x42, 2}};
inline constexpr Guid kRefDeviceGuid{{0x57, 0x4e, 0x52, 0x45, 0x46, 3}};
inline constexpr Guid kNullDeviceGuid{{0x57, 0x4e, 0x4e, 0x55, 0x4c, 4}};

// Status codes of the surface and device layer.
inline constexpr Status DDERR_INVALIDPARAMS = E_INVALIDARG;
inline constexpr Status DDERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr Status DDERR_GENERIC = E_FAIL;
inline constexpr Status DDERR_CANNOTATTACHSURFACE = static_cast<Status>(0x8876006Eu);
inline constexpr Status DDERR_INVALIDMODE = static_cast<Status>(0x88760078u);
inline constexpr Status DDERR_NOEXCLUSIVEMODE = static_cast<Status>(0x887600E1u);
inline constexpr Status DDERR_NOTFOUND = static_cast<Status>(0x887600FFu);
inline constexpr Status DDERR_OUTOFVIDEOMEMORY = static_cast<Status>(0x8876017Cu);
inline constexpr Status DDERR_SURFACEBUSY = static_cast<Status>(0x887601AEu);
inline constexpr Status DDERR_SURFACELOST = static_cast<Status>(0x887601C2u);
inline constexpr Status DDERR_EXCLUSIVEMODEALREADYSET = static_cast<Status>(0x88760245u);
inline constexpr Status DDERR_NOTLOCKED = static_cast<Status>(0x88760248u);
inline constexpr Status DDERR_WRONGMODE = static_cast<Status>(0x8876024Bu);

// Surface description flags.
inline constexpr std::uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8,
                               DDSD_BACKBUFFERCOUNT = 0x20, DDSD_LPSURFACE = 0x800, DDSD_PIXELFORMAT = 0x1000,
                               DDSD_MIPMAPCOUNT = 0x20000, DDSD_REFRESHRATE = 0x40000, DDSD_LINEARSIZE = 0x80000,
                               DDSD_TEXTURESTAGE = 0x100000;
// Surface capabilities (first word).
inline constexpr std::uint32_t DDSCAPS_BACKBUFFER = 0x4, DDSCAPS_COMPLEX = 0x8, DDSCAPS_FLIP = 0x10,
                               DDSCAPS_OFFSCREENPLAIN = 0x40, DDSCAPS_PRIMARYSURFACE = 0x200,
                               DDSCAPS_SYSTEMMEMORY = 0x800, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_3DDEVICE = 0x2000,
                               DDSCAPS_VIDEOMEMORY = 0x4000, DDSCAPS_ZBUFFER = 0x20000, DDSCAPS_MIPMAP = 0x400000;
inline constexpr std::uint32_t DDSCAPS2_TEXTUREMANAGE = 0x10;
// Pixel format flags.
inline constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_FOURCC = 0x4, DDPF_PALETTEINDEXED8 = 0x20, DDPF_RGB = 0x40,
                               DDPF_ZBUFFER = 0x400, DDPF_STENCILBUFFER = 0x4000, DDPF_ALPHAPREMULT = 0x8000,
                               DDPF_LUMINANCE = 0x20000;
// Render bit depths of a device.
inline constexpr std::uint32_t DDBD_8 = 0x800, DDBD_16 = 0x400, DDBD_24 = 0x200, DDBD_32 = 0x100;
inline constexpr std::uint32_t DDCAPS2_CANRENDERWINDOWED = 0x80000;
// Cooperative levels.
inline constexpr std::uint32_t DDSCL_FULLSCREEN = 0x1, DDSCL_NORMAL = 0x8, DDSCL_EXCLUSIVE = 0x10,
                               DDSCL_FPUSETUP = 0x200;
// Lock, blit and flip flags.
inline constexpr std::uint32_t DDLOCK_WAIT = 0x1, DDLOCK_READONLY = 0x10, DDLOCK_WRITEONLY = 0x20;
inline constexpr std::uint32_t DDBLT_DDFX = 0x800, DDBLT_WAIT = 0x1000000;
inline constexpr std::uint32_t DDBLTFX_MIRRORUPDOWN = 0x4;
inline constexpr std::uint32_t DDFLIP_WAIT = 0x1;
// Device description.
inline constexpr std::uint32_t D3DCOLOR_MONO = 1, D3DCOLOR_RGB = 2;
inline constexpr std::uint32_t D3DTEXOPCAPS_DISABLE = 0x1, D3DTEXOPCAPS_SELECTARG1 = 0x2, D3DTEXOPCAPS_SELECTARG2 = 0x4,
                               D3DTEXOPCAPS_MODULATE = 0x8, D3DTEXOPCAPS_MODULATE2X = 0x10,
                               D3DTEXOPCAPS_MODULATE4X = 0x20, D3DTEXOPCAPS_ADD = 0x40;
// Clear and draw flags.
inline constexpr std::uint32_t D3DCLEAR_TARGET = 0x1, D3DCLEAR_ZBUFFER = 0x2;
inline constexpr std::uint32_t D3DDP_WAIT = 0x1, D3DDP_DONOTCLIP = 0x4, D3DDP_DONOTUPDATEEXTENTS = 0x8,
                               D3DDP_DONOTLIGHT = 0x10;
// Vertex format bits.
inline constexpr std::uint32_t D3DFVF_XYZ = 0x2, D3DFVF_NORMAL = 0x10, D3DFVF_RESERVED1 = 0x20, D3DFVF_DIFFUSE = 0x40,
                               D3DFVF_SPECULAR = 0x80, D3DFVF_TEXCOUNT_SHIFT = 8;
inline constexpr std::uint32_t D3DFVF_VERTEX = 0x112, D3DFVF_LVERTEX = 0x1E2, D3DFVF_CLOTHVERTEX = 0x212;

inline constexpr std::uint32_t makeFourCC(char a, char b, char c, char d) {
  return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
         std::uint32_t(std::uint8_t(d)) << 24;
}
inline constexpr std::uint32_t kFourCCDxt1 = makeFourCC('D', 'X', 'T', '1');
inline constexpr std::uint32_t kFourCCDxt3 = makeFourCC('D', 'X', 'T', '3');
inline constexpr std::uint32_t kFourCCDxt5 = makeFourCC('D', 'X', 'T', '5');

// A pixel format (32 bytes in the classic layout). bitCount is the z depth
// for z-buffer formats.
struct PixelFormat {
  std::uint32_t size = 32;
  std::uint32_t flags = 0;
  std::uint32_t fourCC = 0;
  std::uint32_t bitCount = 0;
  std::uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
  friend bool operator==(const PixelFormat&, const PixelFormat&) = default;
};

struct SurfaceCaps {
  std::uint32_t caps = 0;
  std::uint32_t caps2 = 0;
};

// A surface description. pitch holds the linear size when flags has
// DDSD_LINEARSIZE; surface points at the pixels while the surface is locked.
struct SurfaceDesc {
  std::uint32_t size = 124;
  std::uint32_t flags = 0;
  std::uint32_t height = 0, width = 0;  // pixels
  std::int32_t pitch = 0;               // bytes per row, or bytes of the level
  std::uint32_t backBufferCount = 0;
  std::uint32_t mipMapCount = 0;
  std::uint32_t refreshRate = 0;  // hertz, 0 = default
  void* surface = nullptr;
  PixelFormat pixelFormat;
  SurfaceCaps caps;
  std::uint32_t textureStage = 0;
};

// A surface description zeroed with the given flags and caps.
SurfaceDesc makeSurfaceDesc(std::uint32_t flags, std::uint32_t caps);

struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t width() const { return right - left; }
  std::int32_t height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct DriverCaps {
  std::uint32_t caps = 0;
  std::uint32_t caps2 = 0;  // DDCAPS2_*
};

// What a 3D device can do (the fields of the classic description that the
// program reads). flags is non-zero for a hardware description.
struct DeviceDescription {
  std::uint32_t flags = 0;
  std::uint32_t colorModel = 0;       // D3DCOLOR_*
  std::uint32_t renderBitDepth = 0;   // DDBD_* the device renders into
  std::uint32_t zBufferBitDepth = 0;  // DDBD_* of its z-buffers
  std::uint32_t textureOpCaps = 0;    // D3DTEXOPCAPS_*
  std::uint16_t maxTextureBlendStages = 0;
  std::uint16_t maxSimultaneousTextures = 0;
  std::uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
};

// A 4 × 4 matrix in the row-vector convention (translation in row 3).
struct RenderMatrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// a × b in the row-vector convention: a applies first.
inline RenderMatrix multiply(const RenderMatrix& a, const RenderMatrix& b) {
  RenderMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

struct ColorValue {
  float r = 0, g = 0, b = 0, a = 0;
};

struct Material {
  std::uint32_t size = 80;
  ColorValue diffuse, ambient, specular, emissive;
  float power = 0;
  std::uint32_t textureHandle = 0;
  std::uint32_t rampSize = 0;
};

inline constexpr std::uint32_t D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3,
                               D3DLIGHT_PARALLELPOINT = 4;
struct Vector3f {
  float x = 0, y = 0, z = 0;
};
struct Light2 {
  std::uint32_t size = 76;
  std::uint32_t type = D3DLIGHT_DIRECTIONAL;
  ColorValue color;
  Vector3f position, direction;
  float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
  float theta = 0, phi = 0;
  std::uint32_t flags = 0;
};

struct Viewport2 {
  std::uint32_t size = 44;
  std::uint32_t x = 0, y = 0, width = 0, height = 0;  // pixels of the render target
  float clipX = -1, clipY = 1, clipWidth = 2, clipHeight = 2;
  float minZ = 0, maxZ = 1;
};

// Transform, light, render and texture-stage state numbers.
enum class TransformState : std::uint32_t { World = 1, View = 2, Projection = 3 };
enum class LightState : std::uint32_t { Material = 1, Ambient = 2 };
enum class RenderState : std::uint32_t {
  ZEnable = 7,
  FillMode = 8,
  ShadeMode = 9,
  ZWriteEnable = 14,
  AlphaTestEnable = 15,
  SrcBlend = 19,
  DestBlend = 20,
  CullMode = 22,
  ZFunc = 23,
  AlphaRef = 24,
  AlphaFunc = 25,
  DitherEnable = 26,
  AlphaBlendEnable = 27,
  SpecularEnable = 29,
};
enum class TextureStageState : std::uint32_t {
  ColorOp = 1,
  ColorArg1 = 2,
  ColorArg2 = 3,
  AlphaOp = 4,
  AlphaArg1 = 5,
  AlphaArg2 = 6,
  TexCoordIndex = 11,
  Address = 12,
  AddressU = 13,
  AddressV = 14,
  MagFilter = 16,
  MinFilter = 17,
  MipFilter = 18,
};
enum class PrimitiveType : std::uint32_t {
  PointList = 1,
  LineList = 2,
  LineStrip = 3,
  TriangleList = 4,
  TriangleStrip = 5,
  TriangleFan = 6,
};

inline constexpr std::uint32_t D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3;
inline constexpr std::uint32_t D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3;
inline constexpr std::uint32_t D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4,
                               D3DCMP_GREATER = 5, D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7, D3DCMP_ALWAYS = 8;
inline constexpr std::uint32_t D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCCOLOR = 3, D3DBLEND_INVSRCCOLOR = 4,
                               D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6, D3DBLEND_DESTALPHA = 7,
                               D3DBLEND_INVDESTALPHA = 8, D3DBLEND_DESTCOLOR = 9, D3DBLEND_INVDESTCOLOR = 10,
                               D3DBLEND_SRCALPHASAT = 11;
inline constexpr std::uint32_t D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1 = 2, D3DTOP_SELECTARG2 = 3, D3DTOP_MODULATE = 4,
                               D3DTOP_MODULATE2X = 5, D3DTOP_MODULATE4X = 6, D3DTOP_ADD = 7;
inline constexpr std::uint32_t D3DTA_DIFFUSE = 0, D3DTA_CURRENT = 1, D3DTA_TEXTURE = 2, D3DTA_SPECULAR = 4,
                               D3DTA_COMPLEMENT = 0x10, D3DTA_ALPHAREPLICATE = 0x20;
inline constexpr std::uint32_t D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3;
inline constexpr std::uint32_t D3DTFG_POINT = 1, D3DTFG_LINEAR = 2, D3DTFG_FLATCUBIC = 3, D3DTFG_GAUSSIANCUBIC = 4,
                               D3DTFG_ANISOTROPIC = 5;
inline constexpr std::uint32_t D3DTFN_POINT = 1, D3DTFN_LINEAR = 2, D3DTFN_ANISOTROPIC = 3;
inline constexpr std::uint32_t D3DTFP_NONE = 1, D3DTFP_POINT = 2, D3DTFP_LINEAR = 3;

}  // namespace wavenel
