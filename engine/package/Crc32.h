// CRC-32 (the IEEE 802.3 polynomial, reflected, as in zip and PNG), over
// bytes given in one piece or in several.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nuvra {

// Start with kCrc32Initial, feed every piece through Crc32Update, finish
// with Crc32Final.  Crc32 does all three for one piece.
constexpr uint32_t kCrc32Initial = 0xFFFFFFFFu;
uint32_t Crc32Update(uint32_t state, const uint8_t* data, size_t size);
inline uint32_t Crc32Final(uint32_t state) { return state ^ 0xFFFFFFFFu; }
inline uint32_t Crc32(const uint8_t* data, size_t size) {
  return Crc32Final(Crc32Update(kCrc32Initial, data, size));
}

}  // namespace nuvra
