// The name rules as the installer applies them on this machine (Windows
// only): the lead bytes of the code page the names are in
// (IsDBCSLeadByteEx) and name lengths as MultiByteToWideChar counts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/package/NameRules.h"

namespace nuvra {

// Rules for names below an install directory of `dirChars` wide
// characters (its final separator included), names in `codePage` (the one
// the package's index records; 0: this machine's ANSI code page).
NameRules InstallerNameRules(size_t dirChars, uint32_t codePage = 0);

// The name in wide characters, decoded with `codePage` (0: this machine's
// ANSI code page); empty when a byte sequence is not a character of that
// code page, or the code page is not installed.
std::wstring ArchiveNameToWide(const char* name, size_t length, uint32_t codePage);

}  // namespace nuvra
