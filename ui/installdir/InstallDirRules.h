// The install directory's rules that need no Windows call: the form of a
// path, the product folder appended to a chosen folder, the free-space
// floor, and the verdict and status text of a directory from what the
// system reported about it.  Portable, so every rule is also checked on
// the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Capacity of the path buffers of the directory choice: 260 characters and
// a terminator.
constexpr unsigned kInstallDirBufferChars = 261;

// The longest text read from the directory edit box: it accepts 260
// characters but is read into 260 characters including the terminator.
constexpr unsigned kInstallDirTextChars = 259;

// The path's form: a drive letter, a colon, a separator, and none of
// : * ? " < > | after that; 3 to 260 characters.
bool IsValidInstallPath(const wchar_t* path);

// True when a folder name of the path after its drive root ends in a dot
// or a space ("C:\\Nuvra.\\", "C:\\Nuvra \\x"): Windows drops those, and the
// files would land in another folder than the one shown and recorded.  The
// navigation names "." and ".." are not folder names.
bool HasNameEndingInDotOrSpace(const wchar_t* path);

// Characters of the install directory the installation will use for
// `path`: its own, plus the separator it appends when there is none.
size_t InstallDirChars(const wchar_t* path);

// Appends "\NuvraBrowser" in place to a terminated buffer of
// kInstallDirBufferChars characters, as far as it fits.  A buffer without
// a terminator is left alone.
void AppendProductFolder(wchar_t* buffer);

// The least free space a directory's volume must offer, whatever the
// installation itself takes there.
constexpr uint64_t kMinFreeBytes = uint64_t{16} << 20;

// What the system reported about a directory text, gathered in the order
// of the checks: the package fit, the file test and the write permission
// only for a valid path, the free space only for a writable one.
struct InstallDirFacts {
  bool tooLongForPackage = false;    // a package name below it reaches the path limit
  bool namesFile = false;            // the path names an existing file
  bool writeDenied = false;          // the nearest existing folder's DACL denies writing
  bool freeSpaceKnown = false;       // the free-space query of the volume succeeded
  uint64_t freeBytes = 0;            // bytes available to the user on the volume
  uint64_t requiredBytes = 0;        // what the installation takes there (floor aside)
};

struct InstallDirVerdict {
  bool ok;
  std::wstring message;  // the status text under the edit box
};

InstallDirVerdict JudgeInstallDir(const wchar_t* path, const InstallDirFacts& facts);

// The free-space part of the status text of an accepted directory:
// "分区剩余空间: " and the figure in MiB below 1 GiB, else in GiB.
std::wstring FreeSpaceText(uint64_t freeBytes);
