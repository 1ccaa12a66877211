// The system is told of a screen saver's run for as long as it lasts, and
// only when the run announces itself (not a test run, nor one started by
// a path with ".exe").
#include "platform/screen_saver_running.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace wavenel {
namespace {

bool systemSaysASaverRuns() {
  BOOL running = FALSE;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
  return running != FALSE;
}

TEST(ScreenSaverAnnouncement, LastsForTheRunWhenTheRunAnnouncesItself) {
  ASSERT_FALSE(systemSaysASaverRuns());
  for (const bool announce : {true, false}) {
    SCOPED_TRACE(announce ? "announced" : "not announced");
    {
      ScreenSaverAnnouncement run(announce);
      EXPECT_EQ(systemSaysASaverRuns(), announce);
    }
    EXPECT_FALSE(systemSaysASaverRuns());
  }
}

}  // namespace
}  // namespace wavenel
