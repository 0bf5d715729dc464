// The name rules as the installer applies them on this machine (Windows
// only): the ANSI code page's lead bytes (IsDBCSLeadByteEx) and name
// lengths as MultiByteToWideChar counts them.
#pragma once

#include <cstddef>

#include "engine/package/NameRules.h"

namespace nuvra {

// Rules for names below an install directory of `dirChars` wide
// characters (its final separator included).
NameRules InstallerNameRules(size_t dirChars);

}  // namespace nuvra
