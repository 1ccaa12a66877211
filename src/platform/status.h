#pragma once
// Status codes in the COM manner: 0 is success, negative is failure.

#include <cstdint>

namespace wavenel {

using Status = std::int32_t;

inline constexpr Status S_OK = 0;
inline constexpr Status E_FAIL = static_cast<Status>(0x80004005u);
inline constexpr Status E_OUTOFMEMORY = static_cast<Status>(0x8007000Eu);
inline constexpr Status E_NOTIMPL = static_cast<Status>(0x80004001u);
inline constexpr Status E_INVALIDARG = static_cast<Status>(0x80070057u);

inline constexpr bool succeeded(Status s) { return s >= 0; }
inline constexpr bool failed(Status s) { return s < 0; }

}  // namespace wavenel
