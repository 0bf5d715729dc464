// A small volume of its own as a drive of the Wine prefix, for the tests
// of a full disk: a tmpfs mounted on the host (which needs root there).
#pragma once

#include <windows.h>

#include <cwchar>
#include <functional>
#include <string>

#include "tests/extract/TestFiles.h"

// True when the Unix process that runs this test is root's (Wine shows
// the host's /proc through drive Z:).
inline bool HostUserIsRoot() {
  HANDLE file = CreateFileW(L"Z:\\proc\\self\\status", GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string status;
  char piece[512];
  DWORD read = 0;
  while (ReadFile(file, piece, sizeof(piece), &read, nullptr) && read) status.append(piece, read);
  CloseHandle(file);
  return status.find("\nUid:\t0\t") != std::string::npos;
}

// A volume of its own, `kib` KiB large, as a drive of the prefix: a tmpfs
// mounted on the host and linked into the prefix's dosdevices folder
// (mounting needs root on the host).  The drive is the first free letter
// from `firstLetter` on to Y: tests that may run at the same time in one
// prefix start from different letters.  `root()` is empty when it could
// not be made.
class SmallVolume {
 public:
  explicit SmallVolume(unsigned kib, wchar_t firstLetter = L'R') {
    wchar_t prefix[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH)) return;
    const DWORD drives = GetLogicalDrives();
    wchar_t letter = firstLetter;
    while (letter <= L'Y' && (drives & (1u << (letter - L'A')))) ++letter;
    if (letter > L'Y') return;
    // Process ids repeat across prefixes (each has its own server): the
    // prefix's path goes into the name too.
    mount_ = "/tmp/nuvra-small-" + std::to_string(std::hash<std::wstring>()(prefix)) + "-" +
             std::to_string(GetCurrentProcessId());
    // The mount point as Windows sees it, through drive Z: (the host's /).
    mountSeen_ = L"Z:" + std::wstring(mount_.begin(), mount_.end()) + L"\\";
    for (wchar_t& c : mountSeen_)
      if (c == L'/') c = L'\\';
    const std::wstring& mountSeen = mountSeen_;
    link_ = std::string(prefix, prefix + wcslen(prefix)) + "/dosdevices/" +
            static_cast<char>(letter - L'A' + 'a') + ":";
    const std::wstring root = std::wstring(1, letter) + L":\\";
    const ULONGLONG bytes = bytes_ = ULONGLONG{kib} * 1024;
    if (!RunUnixUntil("/bin/mkdir", "-p " + mount_, [&] { return FolderExists(mountSeen); }) ||
        !RunUnixUntil("/bin/mount", "-t tmpfs -o size=" + std::to_string(kib) + "k tmpfs " + mount_,
                      [&] { return TotalBytes(mountSeen) == bytes; }) ||
        !RunUnixUntil("/bin/ln", "-s " + mount_ + " " + link_,
                      [&] { return TotalBytes(root) == bytes; }))
      return;
    root_ = root;
  }
  // Each step is waited for: no host program is left running.
  ~SmallVolume() {
    if (mount_.empty()) return;
    const std::wstring root = root_;
    RunUnixUntil("/bin/rm", "-f " + link_, [&] { return root.empty() || TotalBytes(root) == 0; });
    RunUnixUntil("/bin/umount", "-l " + mount_, [this] { return TotalBytes(mountSeen_) != bytes_; });
    RunUnixUntil("/bin/rmdir", mount_, [this] { return !FolderExists(mountSeen_); });
  }
  SmallVolume(const SmallVolume&) = delete;
  SmallVolume& operator=(const SmallVolume&) = delete;

  const std::wstring& root() const { return root_; }

 private:
  static ULONGLONG TotalBytes(const std::wstring& path) {
    ULARGE_INTEGER total;
    return GetDiskFreeSpaceExW(path.c_str(), nullptr, &total, nullptr) ? total.QuadPart : 0;
  }
  std::string mount_;
  std::wstring mountSeen_;
  ULONGLONG bytes_ = 0;
  std::string link_;
  std::wstring root_;
};
