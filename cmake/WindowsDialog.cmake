# The configuration dialog of the Windows build: its toolkit-free logic
# (src/dialog) from the same sources as on Linux, and its widgets as
# native Win32 controls (src/config_win32) in place of Qt's (src/config).
if(NOT TARGET wavenel_dialog)
  wavenel_subsystem(dialog)
  # The documentation, where it is given, lies beside the program.
  wavenel_link_target(README.md)
endif()
wavenel_subsystem(config_win32 LIBS comctl32 comdlg32 shell32 user32 gdi32)
