# The configuration dialog of the Windows build: its toolkit-free logic
# (src/dialog) from the same sources as on Linux, and its widgets as
# native Win32 controls (src/config_win32) in place of Qt's (src/config).
if(NOT TARGET wavenel_dialog)
  wavenel_subsystem(wavenel_dialog dialog DEPS wavenel_settings wavenel_library wavenel_photos wavenel_image)
  # The documentation, where it is given, lies beside the program.
  wavenel_link_target(README.md)
endif()
wavenel_subsystem(wavenel_config_win32 config_win32
  DEPS wavenel_dialog wavenel_settings wavenel_library wavenel_photos wavenel_image wavenel_platform
       comctl32 comdlg32 shell32 user32 gdi32)
