#include "engine/package/Crc32.h"

namespace nuvra {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;  // reflected 0x04C11DB7

struct Crc32Table {
  uint32_t entry[256];
  constexpr Crc32Table() : entry() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t crc = i;
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (kPolynomial & (0u - (crc & 1u)));
      entry[i] = crc;
    }
  }
};

constexpr Crc32Table kTable;

}  // namespace

uint32_t Crc32Update(uint32_t state, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) state = kTable.entry[(state ^ data[i]) & 0xFFu] ^ (state >> 8);
  return state;
}

}  // namespace nuvra
