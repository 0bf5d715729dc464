// The package in the installer's file: finding resources 143 and 144,
// checking the package against its index, and copying it to disk.  The
// package is read from the file in pieces: reading it through the mapped
// image would bring all of it into the process's memory.
#include <memory>
#include <new>

#include "engine/step0/Extraction.h"
#include "engine/package/Crc32.h"

namespace {

constexpr DWORD kPieceBytes = 256 * 1024;

// Where the resource bytes at `data` lie in the module's file.  A module
// loaded as a data file is the file mapped flat (its handle has a low bit
// set); an image is laid out by sections, whose headers map addresses back
// to file offsets.
bool FileOffsetOf(HMODULE module, const void* data, DWORD* offset) {
  const ULONG_PTR handle = reinterpret_cast<ULONG_PTR>(module);
  const BYTE* base = reinterpret_cast<const BYTE*>(handle & ~ULONG_PTR(3));
  const DWORD rva = static_cast<DWORD>(static_cast<const BYTE*>(data) - base);
  if (handle & 3) {
    *offset = rva;
    return true;
  }
  const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    if (rva >= section->VirtualAddress && rva - section->VirtualAddress < section->SizeOfRawData) {
      *offset = rva - section->VirtualAddress + section->PointerToRawData;
      return true;
    }
  }
  return false;
}

bool FindFileResource(HMODULE module, WORD id, const BYTE** data, DWORD* size) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"FILE");
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  // LockResource only returns the address: no byte of the resource is read.
  *data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  *size = found ? SizeofResource(module, found) : 0;
  if (!*data && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return *data != nullptr;
}

bool ReadAt(HANDLE file, DWORD offset, void* buffer, DWORD size) {
  OVERLAPPED at = {};
  at.Offset = offset;
  DWORD read = 0;
  if (!ReadFile(file, buffer, size, &read, &at)) return false;
  if (read != size) {
    SetLastError(ERROR_HANDLE_EOF);
    return false;
  }
  return true;
}

// Reads the package piece by piece, handing each to `use`; the CRC-32 of
// everything read must be the index's.
template <typename UsePiece>
bool ReadCheckedPackage(const PackageSource& source, UsePiece use) {
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[kPieceBytes]);
  if (!buffer) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  uint32_t crc = nuvra::kCrc32Initial;
  for (DWORD done = 0; done < source.size;) {
    const DWORD piece = source.size - done < kPieceBytes ? source.size - done : kPieceBytes;
    if (!ReadAt(source.file.Get(), source.offset + done, buffer.get(), piece)) return false;
    crc = nuvra::Crc32Update(crc, buffer.get(), piece);
    if (!use(buffer.get(), piece)) return false;
    done += piece;
  }
  if (nuvra::Crc32Final(crc) != source.index.packageCrc()) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

}  // namespace

bool OpenPackageSource(const std::wstring& installer, PackageSource* source) {
  SetLastError(ERROR_SUCCESS);
  source->module.Reset(LoadLibraryExW(installer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!source->module) return false;
  const BYTE* package = nullptr;
  const BYTE* index = nullptr;
  DWORD indexSize = 0;
  if (!FindFileResource(source->module.Get(), kPackageResourceId, &package, &source->size) ||
      !FindFileResource(source->module.Get(), kPackageIndexResourceId, &index, &indexSize))
    return false;
  if (nuvra::ParsePackageIndex(index, indexSize, &source->index) != nuvra::IndexStatus::kOk ||
      source->index.packageSize() != source->size ||
      !FileOffsetOf(source->module.Get(), package, &source->offset)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  source->file.Reset(CreateFileW(installer.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  return source->file.Valid();
}

bool CheckPackage(const PackageSource& source) {
  bool first = true;
  return ReadCheckedPackage(source, [&source, &first](const BYTE* piece, DWORD size) {
    // The first piece holds the header (the whole package when it is
    // shorter than a piece).
    if (first && nuvra::CheckHeaderAgainstIndex(source.index, piece, size) !=
                     nuvra::IndexStatus::kOk) {
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
    first = false;
    return true;
  });
}

int WritePackageFile(const PackageSource& source, const std::wstring& path) {
  if (!FreeFileName(path)) return 0;
  ScopedFile file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 0;
  const bool copied = ReadCheckedPackage(source, [&file](const BYTE* piece, DWORD size) {
    DWORD written = 0;
    if (!WriteFile(file.Get(), piece, size, &written, nullptr)) return false;
    if (written == size) return true;
    SetLastError(ERROR_DISK_FULL);
    return false;
  });
  if (copied) return 1;
  // A partial copy (typically on a full disk) is of no use to anyone.
  file.Reset();
  const DWORD error = GetLastError();
  DeleteFileW(path.c_str());
  SetLastError(error);
  return 0;
}
