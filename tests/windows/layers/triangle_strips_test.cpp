// The Windows build's own triangle strips: the strip draws exactly the
// triangles of the list, each with its winding.
#include "flag/triangle_strips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace wavenel {
namespace {

using Triangle = std::array<std::uint16_t, 3>;

// Rotated to start at its smallest index: the same triangle, same winding.
Triangle canonical(Triangle t) {
  std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  return t;
}

std::vector<Triangle> listTriangles(const std::vector<std::uint16_t>& list) {
  std::vector<Triangle> out;
  for (std::size_t i = 0; i + 2 < list.size(); i += 3) out.push_back(canonical({list[i], list[i + 1], list[i + 2]}));
  std::sort(out.begin(), out.end());
  return out;
}

// What GL draws of a strip: every odd triangle flipped, degenerate ones dropped.
std::vector<Triangle> stripTriangles(const std::vector<std::uint16_t>& s) {
  std::vector<Triangle> out;
  for (std::size_t i = 0; i + 2 < s.size(); ++i) {
    Triangle t = i % 2 == 0 ? Triangle{s[i], s[i + 1], s[i + 2]} : Triangle{s[i + 1], s[i], s[i + 2]};
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
    out.push_back(canonical(t));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A grid of columns x rows quads as two triangles each, the way a tile's
// block lists them, or in a scattered order.
std::vector<std::uint16_t> grid(int columns, int rows, bool scattered) {
  std::vector<std::uint16_t> out;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const auto v = [&](int x, int y) { return static_cast<std::uint16_t>(y * (columns + 1) + x); };
      const std::uint16_t a = v(c, r), b = v(c + 1, r), d = v(c, r + 1), e = v(c + 1, r + 1);
      std::vector<std::uint16_t> quad = {a, d, b, b, d, e};
      if (scattered && (r + c) % 2) quad = {d, b, a, e, b, d};
      out.insert(scattered ? out.begin() + static_cast<std::ptrdiff_t>(out.size() / 2 / 3 * 3) : out.end(),
                 quad.begin(), quad.end());
    }
  return out;
}

TEST(TriangleStripsTest, TheStripDrawsEveryTriangleOfTheListWithItsWinding) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> list;
  };
  const std::vector<Case> cases = {
      {"one triangle", {0, 1, 2}},
      {"two apart", {0, 1, 2, 3, 4, 5}},
      {"two sharing an edge the wrong way", {0, 1, 2, 0, 2, 3}},
      {"a grid row", grid(8, 1, false)},
      {"a grid", grid(6, 4, false)},
      {"a scattered grid", grid(5, 5, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint16_t> strip = stripify(c.list, 64);
    EXPECT_EQ(stripTriangles(strip), listTriangles(c.list));
  }
  EXPECT_TRUE(stripify({}, 0).empty());
}

// Neighbours in a row continue the strip instead of each costing a join.
TEST(TriangleStripsTest, ARowOfQuadsIsOneStripWithoutJoins) {
  const std::vector<std::uint16_t> row = grid(8, 1, false);
  EXPECT_EQ(stripify(row, 18).size(), 2 + 16u);
}

}  // namespace
}  // namespace wavenel
