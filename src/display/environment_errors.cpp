// The message shown for each status code of device selection and of the 3D
// environment.

#include <array>

#include "display/display_environment.h"
#include "library/texts.h"
#include "platform/message_box.h"

namespace wavenel {
namespace {

struct ErrorText {
  Status code;
  std::uint32_t id;  // 0: not looked up
  const char* text;
};

constexpr std::array<ErrorText, 25> kErrorTexts{{
    {E_OUTOFMEMORY, 330, "Not enough memory!"},
    {E_INVALIDARG, 332, "Generic invalid argument."},
    {kNoDevices, 313, "Can't find 3D hardware or drivers\n"},
    {kNoCompatibleDevice, 312, "Could not find any compatible 3D devices."},
    {kNoCompatibleWithRef, 311, "Could not find any compatible Direct3D\ndevices."},
    {kNoDisplayLibrary, 310, "Could not create DirectDraw!"},
    {kEnvGeneric, 314, "Generic initialization error.\n"},
    {kEnvNoDisplaySystem, 315, "No DirectDraw"},
    {kEnvCooperativeLevel, 318, "Could not set Cooperative Level"},
    {kEnvNo3D, 316, "No Direct3D"},
    {kEnvNoDevice, 319, "Could not create the Direct3DDevice object."},
    {kEnvNoZBuffer, 321, "No ZBuffer\nMake sure 3D hardware is enabled"},
    {kEnvZBufferDepth, 322, "Invalid Z-buffer depth. Try switching modes\nfrom 16- to 32-bit (or vice versa)"},
    {kEnvNoViewport, 323, "No Viewport"},
    {kEnvNoPrimary, 324, "No primary"},
    {kEnvNoClipper, 325, "No Clipper"},
    {kEnvBadMode, 326, "Bad display mode"},
    {kEnvNoBackBuffer, 0, "No backbuffer"},
    {kEnvReferencesLeft, 328,
     "A DDraw object has a non-zero reference\ncount (meaning it was not properly cleaned up)."},
    {kEnvNoRenderTarget, 329, "No render target"},
    {kEnvNeeds16Bit, 317,
     "This program requires a 16-bit (or higher)\ndisplay mode to run.\n\nPlease switch your desktop settings "
     "accordingly."},
    {DDERR_OUTOFVIDEOMEMORY, 331, "There was insufficient video memory to use the\nhardware device."},
    {kEnvNoMode, 335, "Screen Resolution Probably Too High.\nTry a lower setting."},
    {kEnvNoWindow, 333, "No window handle."},
    {kEnvNoDeviceRecord, 334, "No device GUID."},
}};

constexpr ErrorText kOtherError{0, 336, "Can't use 3D drivers.\nMake sure 3D hardware is enabled."};

std::string lookUp(const ErrorText& entry) { return entry.id ? text(entry.id, entry.text) : entry.text; }

const ErrorText& entryFor(Status code) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.code == code) return e;
  }
  return kOtherError;
}

}  // namespace

std::string environmentErrorText(Status code, int kind) {
  std::string message = lookUp(entryFor(code));
  if (code == kEnvNoDevice && kind == kErrorSoftwareFallback)
    message += text(320, "\nThe 3D hardware chipset may not support\nrendering in the current display mode.");
  if (kind == kErrorFatal) message += text(307, "\n\nThis program will now exit.");
  if (kind == kErrorSoftwareFallback) message += text(308, "\n\nSwitching to software rasterizer.");
  return message;
}

void showEnvironmentError(Status code, int kind, const std::string& caption) {
  showMessageBox(caption, environmentErrorText(code, kind),
                 kind == kErrorFatal ? MessageIcon::Error : MessageIcon::Warning);
}

void DisplayEnvironment::showEnvironmentError(Status code, int kind) {
  wavenel::showEnvironmentError(code, kind, caption_);
}

}  // namespace wavenel
