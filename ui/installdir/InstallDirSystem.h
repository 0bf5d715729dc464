// The Windows side of the install directory checks: the pieces that
// CheckInstallDir, CanWriteDirectory and BrowseForInstallDir are made of,
// each usable on its own.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/package/PackageIndex.h"
#include "ui/installdir/InstallDirRules.h"

// The free bytes of the volume of the directory `path` (asked at its
// nearest existing folder) and what installing the package that `module`
// carries takes there, reckoned in the volume's allocation units exactly
// as the installation reckons it before it changes anything (its files,
// the package copy, the manifest, the new folders).  *neededBytes is 0
// when the module carries no readable package index.  False when the
// volume cannot be asked.
bool QueryPackageSpace(HMODULE module, const wchar_t* path, uint64_t* freeBytes,
                       uint64_t* neededBytes);

// The bytes of the module's resource "FILE" `id`; null when it has none.
const uint8_t* FileResourceBytes(HMODULE module, WORD id, DWORD* size);

// The package index the module carries (resource "FILE" 144), checked;
// false when it has none or it does not parse.
bool ReadEmbeddedIndex(HMODULE module, nuvra::PackageIndex* index);

// False when a name of the package that `module` carries (its index,
// resource "FILE" 144), or a file the installation writes beside them,
// would be too long below an install directory of `dirChars` characters,
// by the rules the installation itself applies.  True when the module
// carries no readable index: the installation reports that itself.
bool PackageFitsInstallDir(HMODULE module, size_t dirChars);

// True when `path` (trailing separators aside) names an existing file
// rather than a folder.
bool NamesExistingFile(const wchar_t* path);

// Cuts the terminated path in `path` back, one component at a time
// (PathRemoveFileSpecW), until it names something that exists or nothing
// more can be removed.
void CutToNearestExistingFolder(wchar_t* path);

// True when `descriptor` refuses writing: its DACL holds an access-denied
// entry with all four write rights (data, append, extended attributes,
// attributes), whoever it names, or the DACL cannot be read.  A null DACL,
// an absent or an empty one refuses nothing.
bool DescriptorDeniesWriting(PSECURITY_DESCRIPTOR descriptor);

// A folder chosen in the folder browser: appends the product folder to
// `buffer` (kInstallDirBufferChars characters) and makes it the text of
// the directory edit box, which runs CheckInstallDir.
void ApplyChosenFolder(wchar_t* buffer);
