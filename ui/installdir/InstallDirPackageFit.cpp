// Whether the package's names fit below an install directory, and whether
// a directory text names a file: both known before anything is written.
#include <algorithm>

#include "engine/package/InstallerNameRules.h"
#include "engine/package/PackageIndex.h"
#include "engine/step0/Extraction.h"
#include "ui/installdir/InstallDirSystem.h"

namespace {

// The installation also forms, beside the package's files, the package
// copy and the manifest, each with this suffix while it is replaced.
const wchar_t kReplacementSuffix[] = L".new";

size_t WideLength(const wchar_t* text) { return static_cast<size_t>(lstrlenW(text)); }

bool OwnFilesFit(size_t dirChars) {
  const size_t longest = std::max(WideLength(kPackageCopyName), WideLength(kManifestName)) +
                         WideLength(kReplacementSuffix);
  return dirChars + longest <= nuvra::kMaxPathChars;
}

}  // namespace

bool PackageFitsInstallDir(HMODULE module, size_t dirChars) {
  if (!OwnFilesFit(dirChars)) return false;
  nuvra::PackageIndex index;
  if (!ReadEmbeddedIndex(module, &index)) return true;
  const nuvra::NameRules rules = nuvra::InstallerNameRules(dirChars, index.codePage());
  size_t position = 0;
  nuvra::IndexEntry entry;
  while (index.Next(&position, &entry)) {
    if (nuvra::CheckArchiveName(entry.name, entry.nameLength, rules) ==
        nuvra::NameRule::kTooLongForDirectory)
      return false;
  }
  return true;
}

bool NamesExistingFile(const wchar_t* path) {
  wchar_t copy[kInstallDirBufferChars] = {};
  lstrcpynW(copy, path, kInstallDirBufferChars);
  // "C:\\file\\" names the file as well; a drive root keeps its separator.
  size_t length = WideLength(copy);
  while (length > 3 && (copy[length - 1] == L'\\' || copy[length - 1] == L'/')) copy[--length] = 0;
  const DWORD attributes = GetFileAttributesW(copy);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
