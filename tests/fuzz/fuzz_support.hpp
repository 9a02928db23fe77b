#pragma once
// What every fuzz target shares: a quiet log (a refused file logs one line, and
// millions of them would be the whole cost) and the input as text.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {
void quietLog();
inline std::string_view text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }
}  // namespace fuzz
