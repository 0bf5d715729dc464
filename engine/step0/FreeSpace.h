// What an installation takes on a volume: a file occupies whole
// allocation units, so five thousand one-byte files take five thousand
// units, not five thousand bytes.  Portable, so the arithmetic is checked
// on the host as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Files of `fileBytes` bytes each and `folders` new folders on a volume
// whose allocation unit is `unit` bytes (0 counts as 1): each file rounded
// up to whole units (an empty file takes none), a unit per folder.
inline uint64_t BytesInUnits(const std::vector<uint64_t>& fileBytes, size_t folders,
                             uint64_t unit) {
  if (unit == 0) unit = 1;
  uint64_t total = folders * unit;
  for (uint64_t bytes : fileBytes) total += (bytes + unit - 1) / unit * unit;
  return total;
}
