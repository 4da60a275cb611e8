// The mark of "no vertex" in the finishing's vertex-number tables.
#pragma once

#include <cstdint>

namespace render {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

}  // namespace render
