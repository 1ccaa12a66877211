#pragma once
// The orientation a camera records for a picture (the EXIF Orientation
// tag, 1 to 8, of a JPEG's APP1 or a PNG's eXIf), and pictures turned
// upright by it.

#include <cstdint>
#include <span>

#include "image/image_decoders.h"

namespace wavenel {

inline constexpr int kUpright = 1;

// The Orientation of IFD0 in an APP1 segment's payload ("Exif\0\0" and a
// TIFF header, either byte order); kUpright when there is none or the
// bytes do not hold one. Reads nothing outside the span.
int exifOrientation(std::span<const unsigned char> app1);
// The same from a TIFF block alone, as a PNG file's eXIf chunk holds it.
int tiffOrientation(std::span<const unsigned char> tiff);
// The same from the first APP1 segment before a JPEG file's first scan.
int jpegOrientation(std::span<const unsigned char> jpeg);

// Whether the picture is stored on its side (width and height trade places).
constexpr bool turnsSideways(int orientation) { return orientation >= 5 && orientation <= 8; }
// A bound for the stored picture that becomes bound once turned.
ImageBound storedBound(const ImageBound& bound, int orientation);
// The decoded rows (of whole bytes per pixel) turned upright.
void applyOrientation(PixelImage& image, int orientation);

}  // namespace wavenel
