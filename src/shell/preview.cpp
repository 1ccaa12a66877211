#include "shell/preview.h"

#include <optional>

#include "library/texts.h"
#include "platform/bitmap.h"
#include "platform/foreign_window.h"
#include "image/image_decoders.h"
#include "shell/saver_window_state.h"

namespace wavenel {

int runPreview(std::uint64_t parentWindow) {
  ForeignWindow window(parentWindow);
  if (!window.valid()) return 0;
  SaverWindowState state;
  state.window = parentWindow;
  std::optional<Bitmap> picture;
  // The language module's picture first, then the program's; a picture
  // that cannot be loaded leaves the preview black.
  if (!loadPngBitmap(languageModule(), "PROPICONS.PNG", picture) &&
      !loadPngBitmap(programModule(), "PROPICONS.PNG", picture))
    picture.reset();
  state.previewDraws = true;
  std::uint32_t wait = 10;
  while (!window.waitForEnd(wait)) {
    if (state.previewDraws && !window.draw(picture ? &*picture : nullptr)) break;
    wait = 500;
  }
  return 0;
}

}  // namespace wavenel
