#include "flagpack/drawn_pictures.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

namespace wavenel::pack {
namespace {

const char* kStrevin = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="900" height="600" viewBox="0 0 900 600">
<defs><linearGradient id="field" x1="0" y1="0" x2="1" y2="1">
<stop offset="0" stop-color="#12306b"/><stop offset="1" stop-color="#0a1d45"/></linearGradient></defs>
<rect width="900" height="600" fill="url(#field)"/>
<path d="M0 320 C300 220 600 420 900 320 L900 385 C600 485 300 285 0 385 Z" fill="#ffffff"/>
<path d="M0 420 C300 320 600 520 900 420 L900 455 C600 555 300 355 0 455 Z" fill="#e23b3b"/>
<circle cx="210" cy="180" r="96" fill="#f6c431"/>
<circle cx="210" cy="180" r="62" fill="#12306b"/>
<path fill="#f6c431" d="STAR"/>
</svg>
)svg";

std::string spectrum() {
  std::string stops;
  char buffer[96];
  for (int i = 0; i <= 6; ++i) {
    static const char* hues[] = {"#ff0000", "#ffff00", "#00ff00", "#00ffff", "#0000ff", "#ff00ff", "#ff0000"};
    std::snprintf(buffer, sizeof buffer, "<stop offset=\"%.3f\" stop-color=\"%s\"/>", i / 6.0, hues[i]);
    stops += buffer;
  }
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"600\" viewBox=\"0 0 900 600\">\n"
         "<defs><linearGradient id=\"hue\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">" +
         stops +
         "</linearGradient>\n<linearGradient id=\"light\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
         "<stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"0.85\"/>"
         "<stop offset=\"0.5\" stop-color=\"#ffffff\" stop-opacity=\"0\"/>"
         "<stop offset=\"0.5\" stop-color=\"#000000\" stop-opacity=\"0\"/>"
         "<stop offset=\"1\" stop-color=\"#000000\" stop-opacity=\"0.85\"/></linearGradient></defs>\n"
         "<rect width=\"900\" height=\"600\" fill=\"url(#hue)\"/>\n<rect width=\"900\" height=\"600\" "
         "fill=\"url(#light)\"/>\n</svg>\n";
}

}  // namespace

std::string starPath(double cx, double cy, double outer, double inner) {
  std::string d;
  char buffer[48];
  for (int i = 0; i < 10; ++i) {
    double a = (-90 + 36 * i) * std::numbers::pi / 180, r = i % 2 ? inner : outer;
    std::snprintf(buffer, sizeof buffer, "%c%.1f %.1f", i ? 'L' : 'M', cx + r * std::cos(a), cy + r * std::sin(a));
    d += buffer;
  }
  return d + "Z";
}

std::string drawnPicture(const std::string& code) {
  if (code == "BONUS-SPECTRUM") return spectrum();
  if (code == "BONUS-STREVIN") {
    std::string svg = kStrevin;
    svg.replace(svg.find("STAR"), 4, starPath(210, 180, 48, 19));
    return svg;
  }
  throw std::runtime_error("no drawing for " + code);
}

}  // namespace wavenel::pack
