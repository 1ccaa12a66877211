// The sky's magnification: which targets show its picture at no more than
// one texel per pixel (its minification filter then never applies).

#include <gtest/gtest.h>

#include "flag/flag_cloth.h"
#include "scene/flag_saver_app.h"
#include "scene/view_framing.h"

namespace wavenel::test {
namespace {

struct MagnifiedCase {
  std::uint32_t width, height;
  int viewMode;
  bool magnified;
};

// The sky's picture is 1024 x 768 texels over a backdrop a little larger
// than the view: at 1280 x 720 it shows about 0.77 texels per pixel
// vertically, twice that at half the height.
constexpr MagnifiedCase kCases[] = {
    {1280, 720, 0, true},  {1920, 1080, 0, true}, {3840, 2160, 0, true}, {1024, 768, 0, true},
    {1280, 720, 1, true},  {1080, 1920, 0, true}, {640, 360, 0, false},  {320, 240, 0, false},
    {160, 120, 2, false},
};

TEST(ViewFramingTest, TheSkyIsMagnifiedOnlyWhereEachPixelShowsAtMostOneTexel) {
  for (const MagnifiedCase& c : kCases) {
    const ViewShape shape = viewShape(c.width, c.height, ViewMode{c.viewMode});
    FlagCloth sky(false);
    sky.placeAsBackdrop(kEye, kEyeTarget, shape.backdropFov, shape.aspect, kBackdropDistance);
    EXPECT_EQ(backdropMagnified(shape.fieldOfView, c.height, sky.mesh.width, sky.mesh.height, 1024, 768,
                                sky.mesh.origin.z - kEye.z),
              c.magnified)
        << c.width << "x" << c.height << " view " << c.viewMode;
  }
}

TEST(ViewFramingTest, WithoutATargetOrAPictureTheSkyCountsAsNotMagnified) {
  EXPECT_FALSE(backdropMagnified(kFieldOfView, 0, 100, 75, 1024, 768, 9000));
  EXPECT_FALSE(backdropMagnified(kFieldOfView, 720, 100, 75, 0, 768, 9000));
  EXPECT_FALSE(backdropMagnified(kFieldOfView, 720, 0, 75, 1024, 768, 9000));
  EXPECT_FALSE(backdropMagnified(kFieldOfView, 720, 100, 75, 1024, 768, 0));
}

}  // namespace
}  // namespace wavenel::test
