#pragma once
// Internal to the SDL layer: black full-screen windows on the outputs a
// full-screen scene leaves free, as a Wayland compositor would show its
// own background there. Outputs that come or go while it runs are
// followed, and what the user does on a cover is the scene's.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavenel {

class CoverWindows {
 public:
  CoverWindows() = default;
  CoverWindows(const CoverWindows&) = delete;
  CoverWindows& operator=(const CoverWindows&) = delete;
  ~CoverWindows() { clear(); }

  // Covers every display but the scene's, the one of that index.
  void cover(SDL_Window* scene, int sceneDisplay);
  void clear();

  // An event as the scene sees it: a cover's input as the scene's (its
  // point moved into the scene's display), nothing for the focus passing
  // between the scene and its covers nor for the covers' own window
  // events; a display that came or went is followed.
  std::optional<SDL_Event> forScene(const SDL_Event& event);
  // Paints the covers not painted yet, with the GL context that is current.
  void paint();

 private:
  struct Cover {
    std::string display;  // the name of the display it covers
    SDL_Window* window = nullptr;
    bool painted = false;
  };
  // Covers the displays not yet covered, drops covers of displays gone.
  void follow();
  Cover* coverOf(std::uint32_t windowId);
  bool ours(SDL_Window* window) const;
  std::optional<SDL_Event> focusForScene(const SDL_Event& event);

  SDL_Window* scene_ = nullptr;
  std::string sceneDisplay_;
  std::vector<Cover> covers_;
  bool focused_ = false;  // what the scene was last told of its focus
};

// The covers of the scene window of that id, or null when it has none.
CoverWindows* coversOf(std::uint32_t sceneId);

}  // namespace wavenel
