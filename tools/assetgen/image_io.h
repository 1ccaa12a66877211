#pragma once
// Writing the generated pictures: PNG through libpng (RGBA, RGB or a
// palette image quantised here) and DDS with a full mipmap chain.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "assetgen/canvas.h"

namespace assetgen {

// 8-bit channels, rows top-down, red first; a light ordered dither keeps
// smooth gradients free of bands.
std::vector<std::uint8_t> toBytes(const Canvas& canvas, bool dither);

enum class PngKind { Rgba, Rgb, Palette };
// Throws std::runtime_error when the file cannot be written.
void writePng(const std::filesystem::path& path, const Canvas& canvas, PngKind kind);

enum class DdsKind { Dxt3, Argb32 };
// Width and height powers of two; writes every level down to 1 x 1.
void writeDds(const std::filesystem::path& path, const Canvas& top, DdsKind kind);
// The levels of a DDS file decoded back to pictures (for previews).
std::vector<Canvas> readDds(const std::filesystem::path& path);

}  // namespace assetgen
