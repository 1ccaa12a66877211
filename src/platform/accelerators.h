#pragma once
// Accelerator tables: keys (with Shift, Ctrl and Alt) that become command
// ids. The resource holds 8-byte records: flags, key, command, reserved,
// each a little-endian 16-bit word (tools/rescomp writes them).

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/resource_module.h"

namespace wavenel {

struct Accelerator {
  static constexpr std::uint16_t kVirtualKey = 0x01;  // key is a virtual key, not a character
  static constexpr std::uint16_t kShift = 0x04;
  static constexpr std::uint16_t kControl = 0x08;
  static constexpr std::uint16_t kAlt = 0x10;

  std::uint16_t flags = 0;
  std::uint16_t key = 0;      // virtual-key number or character code
  std::uint16_t command = 0;  // command id
};

std::vector<Accelerator> parseAccelerators(ResourceBytes bytes);

// The table's command for a virtual key with the given modifier flags
// (kShift | kControl | kAlt), matched exactly.
std::optional<std::uint16_t> findVirtualKeyCommand(const std::vector<Accelerator>& table, std::uint16_t key,
                                                   std::uint16_t modifiers);
// The command for a typed character (character entries match it exactly).
std::optional<std::uint16_t> findCharacterCommand(const std::vector<Accelerator>& table, char character);

}  // namespace wavenel
