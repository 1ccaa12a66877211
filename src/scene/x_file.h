#pragma once
// A reader of the DirectX .x file format (version 0302, text or binary,
// 32- or 64-bit floats): the file's data objects as a tree of typed,
// named objects with their numbers, strings, inline children and
// references in file order. Template declarations are skipped; a data
// object of a template that is neither standard nor declared in the file,
// and any malformed input, is an error.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/status.h"

namespace wavenel {

inline constexpr Status kXFileBadFile = static_cast<Status>(0x88760362u);      // not a .x file
inline constexpr Status kXFileBadValue = static_cast<Status>(0x88760366u);     // malformed data
inline constexpr Status kXFileNotFound = static_cast<Status>(0x88760369u);     // no file or resource
inline constexpr Status kXFileBadReference = static_cast<Status>(0x88760371u);

struct XDataObject {
  std::string type;  // template name ("Frame", "Mesh" ...); empty for a reference
  std::string name;  // may be empty
  std::vector<double> numbers;       // every integer and float, in order
  std::vector<std::string> strings;  // every string, in order
  // Inline children and references ({name}), in order.
  std::vector<XDataObject> children;
  bool isReference() const { return type.empty(); }
};

// Parses a whole file. On failure returns the error and no objects.
Status parseXFile(std::span<const std::uint8_t> bytes, std::vector<XDataObject>& topLevel);

// The first object named name, depth first; null when there is none.
const XDataObject* findXObject(const std::vector<XDataObject>& objects, const std::string& name);

}  // namespace wavenel
