// Install step 0 and its parts.  The step checks everything it can before
// it touches the install directory (the package and its header against its
// index, every name against this directory and this machine's code page,
// every name it writes or moves a file to, that each file to be moved out
// of a name can go now, the free space in allocation units), then removes
// what the previous installation put there,
// then writes the package copy, the manifest and every archived file as the
// package is decoded in pieces.
//
// All functions run on the install worker.  They return non-zero (true) on
// success and 0 (false) on failure, with the thread's last-error value set
// to the system code of the call that failed, or to:
//   ERROR_FILENAME_EXCED_RANGE  a path of 260 characters or more
//   ERROR_INVALID_DATA          a damaged package or index (checksum, header,
//                               decoder error, short stream, refused name, a
//                               record that is not the index's, no browser
//                               executable)
//   ERROR_ALREADY_EXISTS        a name the package needs is a folder on disk,
//                               or a folder it needs is a file of the user's
//   ERROR_CANT_ACCESS_FILE      a folder the package writes into is a link,
//                               or a file to be moved leads to another file
//   ERROR_DISK_FULL             too little free space, or a short write
//   ERROR_FILE_NOT_FOUND        the browser executable never appeared
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/system/Handles.h"
#include "engine/package/PackageIndex.h"

// File names inside the install directory.
extern const wchar_t kPackageCopyName[];   // "SetupPacket.7z"
extern const wchar_t kBrowserExeName[];    // "NuvraBrowser.exe"
extern const wchar_t kSparedFolderName[];  // "Data"
extern const wchar_t kManifestName[];      // "NuvraInstall.lst"
extern const wchar_t kManifestNewName[];   // "NuvraInstall.lst.new", written, then renamed

// Resources of the installer: the package, type "FILE" id 143, and its
// index (checksum, names and sizes), "FILE" id 144.
constexpr WORD kPackageResourceId = 143;
constexpr WORD kPackageIndexResourceId = 144;

// How long step 0 waits for the browser executable after unpacking.
constexpr DWORD kBrowserWaitMs = 30000;

// The whole of step 0 for `dir` (ending with a separator), taking the
// package and its index from the resources of the executable `installer`.
// CSetupLogic::StepExtractPackage runs it on m_installDir with the
// installer's own file.
int ExtractPackage(const std::wstring& dir, const std::wstring& installer,
                   DWORD waitMs = kBrowserWaitMs);

// ---- The package and its index (PackageFile.cpp) ----

// The package as it lies in the installer's file: read in pieces with
// ReadFile, never through the mapped image, so that a package of any size
// costs the process no memory beyond one piece.
struct PackageSource {
  ScopedModule module;   // the installer as a data file: its resources
  ScopedFile file;       // the installer, for reading the package
  DWORD offset = 0;      // where resource 143 starts in the file
  DWORD size = 0;        // its size
  nuvra::PackageIndex index;  // resource 144, parsed
};

// Finds both resources and parses the index.  ERROR_RESOURCE_TYPE_NOT_FOUND
// (or the loader's code) without them, ERROR_INVALID_DATA for an index that
// does not parse or describes another package size.
bool OpenPackageSource(const std::wstring& installer, PackageSource* source);

// Reads the whole package once: its header must agree with the index and
// be one the decoder takes (nuvra::CheckHeaderAgainstIndex), its CRC-32
// must be the index's.
bool CheckPackage(const PackageSource& source);

// Copies the package to `path` (a new file; whatever had the name is moved
// out of it first), checking the checksum again on the way.  A partial
// copy is removed again.
int WritePackageFile(const PackageSource& source, const std::wstring& path);

// ---- The plan: everything checked before the install directory changes ----

struct InstallPlan {
  std::vector<std::wstring> recordNames;  // every record's name, archive order
  std::vector<std::wstring> newFiles;     // the same names once each
  // What the previous installation left: files to remove (relative names),
  // and for a manifest the folders they lived in, deepest first, removed
  // when empty.  Without a manifest (an earlier installer version) folders
  // stay.
  std::vector<std::wstring> oldFiles;
  std::vector<std::wstring> oldFolders;
  // Paths the cleaning could not look at (too long, unreadable, a manifest
  // it cannot read): left alone.
  std::vector<std::wstring> skipped;
  // What the step adds to the volume: the size of each file it writes (the
  // records, the package copy, the manifest) and the number of folders it
  // makes.
  std::vector<uint64_t> fileBytes;
  size_t newFolders = 0;
};

// `name` as Windows compares names: upper case, "\" for "/".
std::wstring Folded(const std::wstring& name);

// The package's files as the index lists them: every record's name in wide
// characters (plan->recordNames) and its size (plan->fileBytes), and each
// name once (plan->newFiles).  ERROR_INVALID_DATA for a name that does not
// convert.  The names' rules are not checked here.
bool ListPackageFiles(const nuvra::PackageIndex& index, InstallPlan* plan);

// What the cleaning of the folder `dir` removes (plan->oldFiles, oldFolders)
// and leaves alone (plan->skipped).  Reads, touches nothing.
void PlanCleaning(const std::wstring& dir, InstallPlan* plan);

// Checks the package's names for this directory and machine (the browser
// executable among them, as a file), every name the step writes or moves
// a file to, the folders on disk, that each file to be moved out of a
// name can go now, and the free space; and lists what the cleaning will
// remove.  Touches nothing.
bool PlanInstall(const std::wstring& dir, const PackageSource& source, InstallPlan* plan);

// True when the file at `path` can be moved out of its name now: it opens
// with the access and sharing a rename needs (and is closed again), and,
// unless `volumeName` is empty, the file opened is the one of that name
// (FolderVolumeName of its folder, "\", its name).  Else the open's error
// (ERROR_SHARING_VIOLATION for a file another program holds without delete
// sharing), or ERROR_CANT_ACCESS_FILE for a name that leads to another file:
// a Unix symbolic link under Wine, which shows as a plain file but whose
// rename and deletion act on its target.
bool CanMoveAside(const std::wstring& path, const std::wstring& volumeName);

// The name the system keeps for the folder `dir` from the root of its
// volume, without a final separator ("\Users\me\Nuvra", empty for the
// root).  False when it cannot be asked.
bool FolderVolumeName(const std::wstring& dir, std::wstring* name);

// True when the ".tmp" name that the file at `path` would move to now (the
// first free one) fits the path buffer; else ERROR_FILENAME_EXCED_RANGE,
// or ERROR_ALREADY_EXISTS when every one is taken.
bool TmpNameFits(const std::wstring& path);

// ---- Free space (FreeSpace.cpp; the arithmetic in FreeSpace.h) ----

// Adds what the step writes besides the package's files, for a plan whose
// files (ListPackageFiles) and cleaning are listed: the package copy of
// `packageBytes`, the manifest at its largest (a line per new and old
// name), and the package's folders that `dir` does not hold yet.
void AddSpaceNeeded(const std::wstring& dir, uint64_t packageBytes, InstallPlan* plan);

// The volume of `dir`, asked at its nearest existing folder: the bytes free
// for the current user and the allocation unit.
struct VolumeSpace {
  uint64_t available = 0;
  uint64_t unit = 0;
};
bool QueryVolumeSpace(const std::wstring& dir, VolumeSpace* space);

// What the plan's files and folders take on a volume whose allocation unit
// is `unit` bytes (BytesInUnits).
uint64_t BytesOnVolume(const InstallPlan& plan, uint64_t unit);

// ERROR_DISK_FULL unless the volume of `dir` has BytesOnVolume free for the
// current user.
bool CheckFreeSpace(const std::wstring& dir, const InstallPlan& plan);

// Ahead of an installation: the volume of `dir` (ending with a separator)
// and what installing the package of `index` (`packageBytes` long) there
// takes, reckoned as PlanInstall reckons it (the package's files, what the
// cleaning of `dir` finds, AddSpaceNeeded, BytesOnVolume).  False when the
// volume cannot be asked.  *needed is 0 for an index whose names do not
// convert: the installation refuses that package itself.
bool SpaceForPackage(const std::wstring& dir, const nuvra::PackageIndex& index,
                     uint64_t packageBytes, VolumeSpace* volume, uint64_t* needed);

// The manifest's part of the plan: its files that are still there as
// files (never below a link), their ".tmp" leftovers, and the folders they
// lived in.  False, with nothing planned, when `dir` has no manifest this
// installer reads.  The uninstaller removes exactly this.
bool PlanManifestCleaning(const std::wstring& dir, InstallPlan* plan);

// What the manifest lists once the plan's cleaning has run: the package's
// names, the package copy, and every old file that is still there (one
// that could be neither deleted nor moved aside), so that a later
// installation removes it then.  ".tmp" leftovers need no line: they are
// found by their names.
std::vector<std::wstring> ManifestNamesAfterCleaning(const std::wstring& dir,
                                                     const InstallPlan& plan);

// The names of the manifest in `dir` (UTF-16, relative).  False when there
// is none or it is not one this installer reads.
bool ReadManifest(const std::wstring& dir, std::vector<std::wstring>* names);
// Writes the manifest atomically: a new file beside it, then a rename over
// the old one.
bool WriteManifest(const std::wstring& dir, const std::vector<std::wstring>& names);

// ---- Cleaning (CleanInstallDir.cpp) ----

// True when `dir` holds an installation (asked where there is no manifest:
// one of an earlier installer version): its browser executable (a file)
// at the top level, and `dir` is not the root of a volume by any name.
bool HoldsPreviousInstall(const std::wstring& dir);

// True when `dir` is the root of a volume: by its text ("C:\", "\\srv\sh\")
// or because the folder it resolves to is a volume's mount point (a mapped
// drive, a folder-mounted volume).  A folder that cannot be opened counts
// as a root: the safe answer for a cleaning.
bool IsVolumeRoot(const std::wstring& dir);

// Lists every file below `dir` that an earlier installer version's cleaning
// removes: all but the top-level "Data" folder, never below a link.  The
// whole tree is listed before anything is deleted; a path too long to
// handle goes to `skipped`.
void ListPreviousInstall(const std::wstring& dir, std::vector<std::wstring>* files,
                         std::vector<std::wstring>* skipped);

// The folders that the relative file names live in, deepest first, once
// each: where a manifest's files leave folders to remove when empty.
void ManifestFolders(const std::vector<std::wstring>& files, std::vector<std::wstring>* folders);

// Removes the plan's old files and then its now-empty folders.  A file
// that can be neither deleted nor moved aside stays (and stays in the
// manifest); nothing below a folder link is touched.
void CleanInstallDir(const std::wstring& dir, const InstallPlan& plan);

// ---- Removing and writing files (RemoveFile.cpp, CreateDirectoryPath.cpp) ----

// Frees the name `path`: a read-only attribute is cleared, the file is
// moved to a free ".tmp" name beside it and deleted there; when it cannot
// be deleted (in use), the deletion is scheduled for the next restart.  A
// file that another process holds with delete sharing is thus out of the
// name at once.  1 when the name is free (also when nothing had it).
int DeleteOrDefer(const std::wstring& path);

// Deletes a ".tmp" leftover where it lies; one still in use is scheduled
// for deletion at the next restart under its name (moving it again would
// only pile suffixes up).  1 when it is gone.
int RemoveLeftover(const std::wstring& path);

// True when `name` ends with ".tmp": a leftover of a file that was in use.
bool IsLeftoverName(const std::wstring& name);

// True when the name is free afterwards; DeleteOrDefer for a file.  A
// folder or a link to one at `path` is left alone (false).
bool FreeFileName(const std::wstring& path);

// Creates every missing folder of `path` up to its last separator (the part
// after it is a file name and is not created).  Below `root` (a prefix of
// `path`), a folder that exists as a link (a reparse point) fails with
// ERROR_CANT_ACCESS_FILE: nothing is written through it.
bool CreateDirectoryPath(const std::wstring& path, const std::wstring& root = std::wstring());

// Attributes of `path`, INVALID_FILE_ATTRIBUTES when absent.
inline DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }
inline bool IsFolderAttr(DWORD a) { return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY); }
inline bool IsLinkAttr(DWORD a) { return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT); }

// True when a folder between `dir` and the file `relative` (exclusive of
// `dir` itself) is a link; false when every one is a plain folder or absent.
bool PassesThroughLink(const std::wstring& dir, const std::wstring& relative);

// ---- Decoding and writing (UnpackPackage.cpp) ----

// Decodes the package copy at `packagePath` in pieces and writes each
// archived file below `dir` as its record comes out, on a thread of its
// own (FileWriterThread.h), into a new file (a file of the name is moved
// out of it first, so that neither a hard link nor a file pending deletion
// is written into).  Each record must be the index's next one, named as
// the plan's record names say.
bool UnpackPackage(const std::wstring& packagePath, const std::wstring& dir,
                   const nuvra::PackageIndex& index, const InstallPlan& plan);

// Polls every 100 ms until the file `path` exists (a folder of that name
// does not count); false (ERROR_FILE_NOT_FOUND) once `timeoutMs` have
// passed without it.
bool WaitForFile(const std::wstring& path, DWORD timeoutMs);
