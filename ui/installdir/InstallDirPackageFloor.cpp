// How much free space the embedded package needs, read from its header in
// the module's resources (nothing is decoded).
#include "engine/step0/Extraction.h"
#include "engine/package/Package.h"
#include "ui/installdir/InstallDirSystem.h"

uint64_t PackageFreeSpaceFloor(HMODULE module) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kPackageResourceId), L"FILE");
  if (!found) return kMinFreeBytes;
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return kMinFreeBytes;
  const DWORD packageBytes = SizeofResource(module, found);
  // A package too short for its header cannot be unpacked; only its copy
  // would be written.
  nuvra::ContainerHeader header = {};
  const bool hasHeader =
      nuvra::ReadContainerHeader(static_cast<const uint8_t*>(bytes), packageBytes, &header);
  return RequiredFreeBytes(hasHeader ? header.unpackedSize : 0, packageBytes);
}
