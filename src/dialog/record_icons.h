#pragma once
// Each record's three icon bitmaps (64, 32 and 16 pixels square), made from
// its icon images on first use and kept with the record for the run.

#include "library/flag_catalog.h"

namespace wavenel {

enum class IconSize { Large = 0, Medium = 1, Small = 2 };  // 64, 32, 16 pixels

int iconPixels(IconSize size);
// The record's bitmap of that size; null when its image cannot be loaded
// (tried once: a failed load is remembered as an empty bitmap).
const Bitmap* recordIcon(CatalogRecord& record, IconSize size);
// width x height to size x size with a plain pixel copy (nearest pixel).
Bitmap stretchToSquare(const Bitmap& source, int size);

}  // namespace wavenel
