#pragma once
// The scene's pictures and the flagpole mesh, each made from fixed seeds.

#include <string>

#include "assetgen/canvas.h"

namespace assetgen {

// Cloud sprite 0 … 5: a 256 x 256 cumulus on transparent ground.
Canvas makeCloud(int index);
// The sky backdrop: a deep gradient with soft cloud layers.
Canvas makeSky(int width, int height);

// The flagpole texture (256 x 256): the ball in one corner, the pole's
// cross-section shading in a strip; see pole.cpp for the layout.
Canvas makePoleTexture();
// The text .x file of the flagpole: the ball quad and the pole quad.
std::string makePoleMesh();

// A colour wheel, white in the middle (the flag's facing normal).
Canvas makeSpectrum(int size);
// A banner flag for the preview picture and the icon (the archive holds
// the product's own flag picture).
Canvas makeBanner(int width, int height, bool withName);
// A small picture of the scene: sky, clouds, pole and a waving flag.
Canvas makeScenePicture(int width, int height);
// The program icon: a waving flag on a pole.
Canvas makeProgramIcon(int size);
// The Flags page buttons: '<' (put into the set) and 'V' (remove).
Canvas makeArrowIcon(char shape, int size);
// The dialog background: calm and light under dark text.
Canvas makeDialogBackground(int width, int height);

}  // namespace assetgen
