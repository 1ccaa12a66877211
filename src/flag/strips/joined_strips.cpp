// The strips of the Windows build (meshoptimizer has no MinGW build): the
// triangles in their order, each continuing the strip when it shares the
// strip's last edge the right way round, else joined to it through
// degenerate triangles.
#include "flag/triangle_strips.h"

namespace wavenel {

std::vector<std::uint16_t> stripify(std::span<const std::uint16_t> triangles, std::size_t) {
  std::vector<std::uint16_t> s;
  s.reserve(triangles.size() * 2);
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const std::uint16_t v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
    if (s.empty()) {
      s.assign(v, v + 3);
      continue;
    }
    const std::size_t n = s.size();
    // The triangle a new index would make: (s[n-2], s[n-1], x) at an even
    // place, (s[n-1], s[n-2], x) at an odd one.
    const bool even = (n - 2) % 2 == 0;
    const std::uint16_t first = even ? s[n - 2] : s[n - 1], second = even ? s[n - 1] : s[n - 2];
    bool continued = false;
    for (int r = 0; r < 3 && !continued; ++r)
      if (v[r] == first && v[(r + 1) % 3] == second) {
        s.push_back(v[(r + 2) % 3]);
        continued = true;
      }
    if (continued) continue;
    // last, last, a, a (and one more a to start at an even place), b, c:
    // every triangle between is degenerate.
    s.push_back(s.back());
    s.push_back(v[0]);
    s.push_back(v[0]);
    if ((s.size() - 1) % 2 != 0) s.push_back(v[0]);
    s.push_back(v[1]);
    s.push_back(v[2]);
  }
  return s;
}

}  // namespace wavenel
