// The install manifest: the names of the files an installation put into
// the install directory, one per line, so that the next installation (and
// the uninstaller) removes exactly those and nothing of the user's.
//
// Text format (UTF-8, lines end with CR LF; a reader also takes LF):
//   NuvraInstallManifest 1
//   NuvraBrowser.exe
//   plugins\flash.dll
// Names are relative to the install directory with "\" between folders.
// Portable, so the format is tested on the host.
#pragma once

#include <string>
#include <vector>

constexpr char kManifestHeader[] = "NuvraInstallManifest 1";

// The manifest text for `names` (UTF-8 each).
std::string FormatManifest(const std::vector<std::string>& names);

// The names of a manifest text.  False when the text does not start with
// the header line (another format or version: the caller removes nothing).
// A line that is not a safe relative name (absolute, "..", a device, under
// "Data", too long) is dropped, never handed out: the manifest is a file
// anyone can edit, and the names in it are about to be deleted.
bool ParseManifest(const std::string& text, std::vector<std::string>* names);

// True for `entry`, a name in a folder, that is a ".tmp" leftover of the
// file `name` in the same folder: "name.tmp" or "name.<digits>.tmp"
// (compared without regard to ASCII letter case, as Windows does).
bool IsTmpLeftoverOf(const std::wstring& entry, const std::wstring& name);

// The ".tmp" name a file moves to when it cannot be deleted: "name.tmp",
// then "name.1.tmp", "name.2.tmp"... for `attempt` 0, 1, 2...
std::wstring TmpNameFor(const std::wstring& name, unsigned attempt);
// How many ".tmp" names are tried beside a file.
constexpr unsigned kTmpAttempts = 100;
