// The dialog's RTF reader (the Qt-free part of the information texts) on
// text of any content.

#include <string_view>

#include "dialog/rtf_reader.h"
#include "fuzz_input.h"

using namespace wavenel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const RtfDocument doc = readRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  std::size_t characters = 0;
  for (const RtfParagraph& p : doc.paragraphs)
    for (const RtfRun& run : p.runs) characters += run.text.size();
  fuzz::consume(characters + static_cast<std::size_t>(twipsToPixels(doc.defaultTab)));
  return 0;
}
