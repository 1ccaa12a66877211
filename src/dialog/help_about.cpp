#include "dialog/help_about.h"

#include <string_view>

#include "dialog/dialog_ids.h"
#include "dialog/dialog_session.h"
#include "library/texts.h"
#include "platform/resource_module.h"

namespace wavenel {
namespace {

// Shown when the program carries no credits text of its own.
constexpr const char* kBuiltInCredits =
    "Flag artwork: public-domain flag images from the region-flags collection.\n"
    "Decoding: libpng and the IJG libjpeg (libjpeg-turbo); zlib.\n"
    "Display and drawing: SDL 2, SDL_ttf, Mesa and libepoxy; this dialog: Qt 6.\n"
    "Fonts: Liberation fonts (SIL Open Font License).";

std::string_view asText(ResourceBytes bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string creditsText() {
  for (const ResourceModule* module : {&languageModule(), &programModule()})
    if (auto bytes = module->find("RCDATA", "CREDITS"); bytes && !bytes->empty()) return std::string(asText(*bytes));
  return kBuiltInCredits;
}

}  // namespace

std::optional<std::vector<HelpRow>> helpRows() {
  auto text = languageModule().find("RCDATA", "HELPTEXT");
  if (!text) return std::nullopt;
  return splitHelpText(asText(*text));
}

AboutTexts aboutTexts() {
  return {text(kNewsText, "Visit the #0Wavenel# web site for news"), text(kNoticeText, ""), creditsText()};
}

const char* buildLabel() { return buildDisplay() ? kBuildText : ""; }

void switchBuildDisplay() { buildDisplay() = !buildDisplay(); }

}  // namespace wavenel
