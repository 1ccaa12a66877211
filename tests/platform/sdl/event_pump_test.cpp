#include "platform/event_pump.h"
#include "platform/sdl/sdl_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace wavenel::test {
namespace {

SDL_Event keyEvent(SDL_Keycode sym, std::uint16_t mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = 3;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

std::vector<Accelerator> programTable() {
  return parseAccelerators(*ResourceModule::program().find("ACCELERATOR", 140));
}

TEST(EventPumpTest, KeysBecomeCommandsOrKeyMessages) {
  const auto table = programTable();
  struct Case {
    SDL_Keycode sym;
    std::uint16_t mod;
    MessageKind kind;
    std::uint32_t param;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, 0, MessageKind::Command, 40004},
      {SDLK_s, KMOD_LCTRL, MessageKind::Command, 40023},
      {SDLK_HOME, KMOD_LSHIFT | KMOD_LCTRL | KMOD_LALT, MessageKind::Command, 40121},
      {SDLK_8, KMOD_RSHIFT, MessageKind::Command, 40079},
      {SDLK_LEFTBRACKET, 0, MessageKind::Command, 40104},
      {SDLK_BACKSLASH, 0, MessageKind::Command, 40122},
      {SDLK_q, 0, MessageKind::KeyDown, 'Q'},
      {SDLK_LCTRL, KMOD_LCTRL, MessageKind::KeyDown, kKeyControl},
      {SDLK_q, KMOD_LALT, MessageKind::SysKeyDown, 'Q'},
  };
  for (const Case& c : cases) {
    auto m = translateEvent(keyEvent(c.sym, c.mod), 3, table);
    ASSERT_EQ(m.size(), 1u) << c.sym;
    EXPECT_EQ(m[0].kind, c.kind) << c.sym;
    EXPECT_EQ(m[0].param, c.param) << c.sym;
  }
  EXPECT_TRUE(translateEvent(keyEvent(SDLK_ESCAPE, 0), 9, table).empty());  // another window's key
}

// A held key's repeats come through marked as repeats (the shell decides
// which commands may repeat).
TEST(EventPumpTest, HeldKeysRepeatMarked) {
  const auto table = programTable();
  for (SDL_Keycode sym : {SDLK_RIGHT, SDLK_f, SDLK_q}) {
    SDL_Event e = keyEvent(sym, 0);
    EXPECT_FALSE(translateEvent(e, 3, table).at(0).repeat) << sym;
    e.key.repeat = 1;
    auto m = translateEvent(e, 3, table);
    ASSERT_EQ(m.size(), 1u) << sym;
    EXPECT_TRUE(m[0].repeat) << sym;
  }
}

TEST(EventPumpTest, PointerAndWindowEvents) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 12;
  motion.motion.y = 34;
  auto m = translateEvent(motion, 0, {});
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].kind, MessageKind::MouseMove);
  EXPECT_TRUE(m[0].hasPosition);
  EXPECT_EQ(m[0].x, 12);

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  m = translateEvent(focus, 0, {});
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].kind, MessageKind::ActivateApp);
  EXPECT_EQ(m[1].kind, MessageKind::Activate);

  focus.window.event = SDL_WINDOWEVENT_MINIMIZED;
  m = translateEvent(focus, 0, {});
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].kind, MessageKind::Size);
  EXPECT_EQ(m[0].param, static_cast<std::uint32_t>(SizeKind::Minimized));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  m = translateEvent(quit, 0, {});
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].kind, MessageKind::SysCommand);
}

// Ticks that come while a frame is being drawn wait for it: the timer
// thread never has more than one tick in the queue.
TEST(EventPumpTest, TheFrameTimerWaitsForEachTickToBeHandled) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
  {
    EventPump pump;
    pump.setFrameTimer(5);
    int ticks = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < end) {
      WindowMessage m;
      bool quit = false;
      int code = 0;
      if (!pump.next(m, true, quit, code)) continue;
      if (m.kind != MessageKind::Timer) continue;
      ++ticks;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a slow frame
    }
    pump.setFrameTimer(0);
    EXPECT_GE(ticks, 2);
    EXPECT_LE(ticks, 11);  // one tick per slow frame, not one per 5 ms
    pump.postQuit(3);
    WindowMessage m;
    bool quit = false;
    int code = 0;
    while (pump.next(m, false, quit, code)) {
    }
    EXPECT_TRUE(quit);
    EXPECT_EQ(code, 3);
  }
  SDL_Quit();
}

}  // namespace
}  // namespace wavenel::test
