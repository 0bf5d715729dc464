#include "engine/package/PackageFileInput.h"

#include "engine/package/Crc32.h"

namespace nuvra {

PackageFileInput::PackageFileInput(HANDLE file) : file_(file), crcState_(kCrc32Initial) {}

bool PackageFileInput::Next(const uint8_t** data, size_t* length) {
  DWORD read = 0;
  if (!ReadFile(file_, buffer_, static_cast<DWORD>(kPieceSize), &read, nullptr)) return false;
  crcState_ = Crc32Update(crcState_, buffer_, read);
  size_ += read;
  *data = buffer_;
  *length = read;
  return true;
}

uint32_t PackageFileInput::crc() const { return Crc32Final(crcState_); }

bool PackageFileInput::DrainToEnd() {
  const uint8_t* data;
  size_t length;
  do {
    if (!Next(&data, &length)) return false;
  } while (length > 0);
  return true;
}

}  // namespace nuvra
