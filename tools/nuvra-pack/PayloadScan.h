// Finding the files of a payload folder and refusing what the installer
// cannot install.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/package/NameRules.h"
#include "tools/nuvra-pack/CodePage.h"

namespace nuvra::pack {

struct PayloadFile {
  std::string name;  // archive name: relative path with backslashes, in the code page
  std::string path;  // where to read it
  uint64_t size;
};

struct ScanOptions {
  CodePage codePage;  // the names' code page; none: ASCII names only
  bool requirePrograms = true;  // NuvraBrowser.exe, NuvraUninstall.exe, NuvraCtrl.exe
};

// The programs the installer waits for, registers and starts.
extern const char* const kRequiredPrograms[3];

// Lists every regular file below `dir`, sorted byte-wise by archive name,
// its name converted to the code page.  Every refused file (a link among
// them: the installer makes none, and a link to a folder would pack its
// files twice) is reported on standard error; false when there was any,
// and for a folder without files.
bool ScanPayload(const std::string& dir, const ScanOptions& options,
                 std::vector<PayloadFile>* files);

// The installer's name rules as pack applies them: names in the code page
// must fit an install directory of kDefaultDirChars characters.
NameRules PackRules(const CodePage& codePage);

// The reason a single name (UTF-8, '\\' between its parts) cannot be
// packed, or empty when it can; `archiveName` is then the name in the code
// page.  Shared by the scan and by tests.
std::string RefusedNameReason(const std::string& name, const CodePage& codePage,
                              std::string* archiveName);

}  // namespace nuvra::pack
