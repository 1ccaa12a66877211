#pragma once
// The open-file dialog that picks pictures for the photo folder.

#include "photos/photo_folder.h"

class QWidget;

namespace wavenel {

// A chooser owned by parent (the configuration dialog); the result is one
// full path, or the folder followed by the chosen names.
PhotoChooser fileDialogChooser(QWidget* parent);

}  // namespace wavenel
