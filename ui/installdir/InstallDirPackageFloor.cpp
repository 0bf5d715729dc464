// How much free space the embedded package needs, read from its header in
// the module's resources (nothing is decoded).
#include "engine/step0/Extraction.h"
#include "engine/package/Package.h"
#include "ui/installdir/InstallDirSystem.h"

const uint8_t* FileResourceBytes(HMODULE module, WORD id, DWORD* size) {
  *size = 0;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"FILE");
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (bytes) *size = SizeofResource(module, found);
  return static_cast<const uint8_t*>(bytes);
}

uint64_t PackageFreeSpaceFloor(HMODULE module) {
  DWORD packageBytes = 0;
  const uint8_t* bytes = FileResourceBytes(module, kPackageResourceId, &packageBytes);
  if (!bytes) return kMinFreeBytes;
  // A package too short for its header cannot be unpacked; only its copy
  // would be written.
  nuvra::ContainerHeader header = {};
  const bool hasHeader = nuvra::ReadContainerHeader(bytes, packageBytes, &header);
  return RequiredFreeBytes(hasHeader ? header.unpackedSize : 0, packageBytes);
}
