#include "platform/accelerators.h"

namespace wavenel {
namespace {

std::uint16_t word(ResourceBytes b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

constexpr std::uint16_t kModifiers = Accelerator::kShift | Accelerator::kControl | Accelerator::kAlt;

}  // namespace

std::vector<Accelerator> parseAccelerators(ResourceBytes bytes) {
  std::vector<Accelerator> table;
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8)
    table.push_back({word(bytes, at), word(bytes, at + 2), word(bytes, at + 4)});
  return table;
}

std::optional<std::uint16_t> findVirtualKeyCommand(const std::vector<Accelerator>& table, std::uint16_t key,
                                                   std::uint16_t modifiers) {
  for (const Accelerator& a : table)
    if ((a.flags & Accelerator::kVirtualKey) && a.key == key && (a.flags & kModifiers) == (modifiers & kModifiers))
      return a.command;
  return std::nullopt;
}

std::optional<std::uint16_t> findCharacterCommand(const std::vector<Accelerator>& table, char character) {
  for (const Accelerator& a : table)
    if (!(a.flags & Accelerator::kVirtualKey) && a.key == static_cast<unsigned char>(character)) return a.command;
  return std::nullopt;
}

}  // namespace wavenel
