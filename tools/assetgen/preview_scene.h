#pragma once
// Pictures of the assets put together as the scene places them.

#include <filesystem>

namespace assetgen {

// Writes scene_scenic.png and scene_centered.png (1280 x 720) into out.
void previewScene(const std::filesystem::path& assets, const std::filesystem::path& out);

}  // namespace assetgen
