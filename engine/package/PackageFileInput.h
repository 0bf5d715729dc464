// The package read from a file in pieces with ReadFile (Windows only).
// Reading through the file system, rather than through a mapped view or
// the resource, keeps the package's pages out of the process's working
// set: memory stays at the decoder's window whatever the package's size.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/package/PackageStream.h"

namespace nuvra {

class PackageFileInput : public PackageInput {
 public:
  // `file` stays owned by the caller and open while the input is used.
  explicit PackageFileInput(HANDLE file);

  // ReadFile's failure leaves its error as the thread's last-error value.
  bool Next(const uint8_t** data, size_t* length) override;

  // Bytes handed out so far, and their CRC-32: after the stream (and a
  // final read of what the decoder did not need, DrainToEnd), they cover
  // the whole file and can be held against the package's index.
  uint64_t size() const { return size_; }
  uint32_t crc() const;
  bool DrainToEnd();

 private:
  static constexpr size_t kPieceSize = 64 * 1024;
  HANDLE file_;
  uint8_t buffer_[kPieceSize];
  uint64_t size_ = 0;
  uint32_t crcState_;
};

}  // namespace nuvra
