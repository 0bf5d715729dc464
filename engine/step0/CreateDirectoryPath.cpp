// Creates the folders of a path one level at a time, never through a link
// below the install directory.
#include "engine/step0/Extraction.h"
#include "engine/step0/PathRules.h"

namespace {

// Index of the first separator that ends a folder that may need creating:
// after "\\server\share" of a network path, else after the first character
// (a leading "\" or a drive "C:" always exists).
size_t FirstCreatableSeparator(const std::wstring& path) {
  if (path.size() < 2 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) return 1;
  size_t i = 2;
  for (int component = 0; component < 2 && i < path.size(); ++component) {
    while (i < path.size() && IsPathSeparator(path[i])) ++i;
    while (i < path.size() && !IsPathSeparator(path[i])) ++i;
  }
  return i + 1;
}

}  // namespace

bool CreateDirectoryPath(const std::wstring& path, const std::wstring& root) {
  if (!FitsPathBuffer(path)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // The root exists (the step made it): only the folders below it are
  // looked at.
  const size_t first = FirstCreatableSeparator(path);
  for (size_t i = root.size() > first ? root.size() : first; i < path.size(); ++i) {
    if (!IsPathSeparator(path[i]) || IsPathSeparator(path[i - 1])) continue;
    const std::wstring prefix = path.substr(0, i);
    if (prefix.size() == 2 && prefix[1] == L':') continue;
    const DWORD attributes = AttributesOf(prefix);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (!CreateDirectoryW(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
      continue;
    }
    // A junction or symbolic link below the install directory leads out
    // of it: nothing is written through it.
    if (i > root.size() && IsLinkAttr(attributes)) {
      SetLastError(ERROR_CANT_ACCESS_FILE);
      return false;
    }
  }
  return true;
}

bool PassesThroughLink(const std::wstring& dir, const std::wstring& relative) {
  for (size_t i = 0; i < relative.size(); ++i) {
    if (!IsPathSeparator(relative[i])) continue;
    if (IsLinkAttr(AttributesOf(dir + relative.substr(0, i)))) return true;
  }
  return false;
}
