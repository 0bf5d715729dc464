// How much free space the embedded package takes in a typed directory,
// and how much its volume has: the installation's own reckoning, from the
// package index in the module's resources (nothing is decoded).
#include "engine/step0/Extraction.h"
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

bool ReadEmbeddedIndex(HMODULE module, nuvra::PackageIndex* index) {
  DWORD size = 0;
  const uint8_t* bytes = FileResourceBytes(module, kPackageIndexResourceId, &size);
  return bytes && nuvra::ParsePackageIndex(bytes, size, index) == nuvra::IndexStatus::kOk;
}

bool QueryPackageSpace(HMODULE module, const wchar_t* path, uint64_t* freeBytes,
                       uint64_t* neededBytes) {
  // The directory as the installation will use it: with a final separator.
  std::wstring dir = path;
  if (dir.empty() || (dir.back() != L'\\' && dir.back() != L'/')) dir += L'\\';
  nuvra::PackageIndex index;
  const bool hasIndex = ReadEmbeddedIndex(module, &index);
  VolumeSpace volume;
  uint64_t needed = 0;
  const bool known = hasIndex ? SpaceForPackage(dir, index, index.packageSize(), &volume, &needed)
                              : QueryVolumeSpace(dir, &volume);
  *freeBytes = volume.available;
  *neededBytes = needed;
  return known;
}
