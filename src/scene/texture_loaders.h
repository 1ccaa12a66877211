#pragma once
// The texture store's loaders: each makes a staging surface in system
// memory with its source's data and then the entry's device texture.

#include "scene/texture_store.h"

namespace wavenel {

Status loadDdsTexture(TextureEntry& entry, TextureFormatTable& table);
// kind: 0 PNG, 1 JPEG, 2 Windows bitmap.
Status loadPictureTexture(TextureEntry& entry, int kind, TextureFormatTable& table);
// Makes the entry's texture from a staging surface (every level, each
// stored upside down); the staging surface is released in every case.
Status createDeviceTexture(const SurfaceDesc& desc, RenderSurface& staging, TextureEntry& entry);

}  // namespace wavenel
