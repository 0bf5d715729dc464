// The form of an install directory path and the product folder that is
// appended to a folder chosen in the folder browser.
#include "ui/installdir/InstallDirRules.h"

namespace {

const wchar_t kProductFolder[] = L"\\NuvraBrowser";

// Characters refused after the drive root: they cannot appear in a file
// name, and a second colon would name a stream or another drive.
bool IsRefusedCharacter(wchar_t c) {
  switch (c) {
    case L':': case L'*': case L'?': case L'"': case L'<': case L'>': case L'|':
      return true;
    default:
      return false;
  }
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsNavigationName(const wchar_t* name, size_t length) {
  return (length == 1 && name[0] == L'.') || (length == 2 && name[0] == L'.' && name[1] == L'.');
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

}  // namespace

bool IsValidInstallPath(const wchar_t* path) {
  if (!path || !path[0]) return false;
  size_t length = 0;
  while (path[length] && length <= kInstallDirBufferChars - 1) ++length;
  if (length < 3 || length > kInstallDirBufferChars - 1) return false;
  // A drive root: network paths and relative paths are refused here.
  if (!IsAsciiLetter(path[0]) || path[1] != L':') return false;
  if (path[2] != L'\\' && path[2] != L'/') return false;
  for (size_t i = 3; i < length; ++i)
    if (IsRefusedCharacter(path[i])) return false;
  return true;
}

void AppendProductFolder(wchar_t* buffer) {
  if (!buffer) return;
  size_t end = 0;
  while (end < kInstallDirBufferChars && buffer[end]) ++end;
  if (end == kInstallDirBufferChars) return;  // not terminated: not a path we can extend
  // Appended even behind a separator: a drive root gives "D:\\NuvraBrowser",
  // which Windows reads as "D:\NuvraBrowser".
  for (const wchar_t* suffix = kProductFolder; *suffix && end < kInstallDirBufferChars - 1;)
    buffer[end++] = *suffix++;
  buffer[end] = L'\0';
}

bool HasNameEndingInDotOrSpace(const wchar_t* path) {
  if (!path) return false;
  size_t start = 0;
  while (path[start] && start < 3) ++start;  // the drive root "C:\\"
  for (size_t i = start;; ++i) {
    if (path[i] && !IsSeparator(path[i])) continue;
    const size_t length = i - start;
    if (length > 0 && !IsNavigationName(path + start, length)) {
      const wchar_t last = path[i - 1];
      if (last == L'.' || last == L' ') return true;
    }
    if (!path[i]) return false;
    start = i + 1;
  }
}

size_t InstallDirChars(const wchar_t* path) {
  if (!path || !path[0]) return 0;
  size_t length = 0;
  while (path[length]) ++length;
  return IsSeparator(path[length - 1]) ? length : length + 1;
}
