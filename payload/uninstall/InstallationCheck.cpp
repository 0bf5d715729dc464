// Where the uninstaller works: the folder it was started from, when that
// folder holds a manifest this installer reads and the uninstall entry's
// "InstallLocation" names the same folder.
#include "payload/uninstall/Uninstall.h"

#include "engine/step0/Extraction.h"
#include "engine/step0/PathRules.h"
#include "engine/system/InstallLocation.h"

namespace {

// The path as Windows resolves it: full, with long names where the folder
// exists, '\' separators, no trailing separator, upper case (file names
// compare without regard to case).
std::wstring ComparableFolder(const std::wstring& path) {
  wchar_t full[MAX_PATH + 1];
  DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH + 1, full, nullptr);
  if (length == 0 || length > MAX_PATH) return std::wstring();
  wchar_t longName[MAX_PATH + 1];
  const DWORD longLength = GetLongPathNameW(full, longName, MAX_PATH + 1);
  std::wstring text = (longLength && longLength <= MAX_PATH) ? longName : full;
  for (wchar_t& c : text)
    if (c == L'/') c = L'\\';
  text = WithoutTrailingSeparator(text);
  if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

}  // namespace

bool SameFolder(const std::wstring& a, const std::wstring& b) {
  const std::wstring left = ComparableFolder(a);
  return !left.empty() && left == ComparableFolder(b);
}

bool IsInsideFolder(const std::wstring& path, const std::wstring& dir) {
  const std::wstring inner = ComparableFolder(path);
  std::wstring outer = ComparableFolder(dir);
  if (inner.empty() || outer.empty()) return false;
  if (!IsPathSeparator(outer.back())) outer += L'\\';
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0;
}

InstallationState CheckInstallation(const std::wstring& dir) {
  const DWORD manifest = AttributesOf(dir + kManifestName);
  if (manifest == INVALID_FILE_ATTRIBUTES) return InstallationState::kNoManifest;
  std::vector<std::wstring> names;
  if (IsFolderAttr(manifest) || !ReadManifest(dir, &names)) return InstallationState::kBadManifest;
  wchar_t location[MAX_PATH] = {};
  if (!ReadInstallLocation(location, MAX_PATH) || !SameFolder(location, dir))
    return InstallationState::kOtherLocation;
  return InstallationState::kInstalled;
}

const wchar_t* InstallationStateText(InstallationState state) {
  switch (state) {
    case InstallationState::kNoManifest:
      return L"此文件夹中没有Nuvra游戏浏览器的安装，没有可卸载的内容。";
    case InstallationState::kBadManifest:
      return L"安装记录“NuvraInstall.lst”无法读取，未删除任何文件。";
    case InstallationState::kOtherLocation:
      return L"此文件夹不是登记的Nuvra游戏浏览器安装位置，未删除任何文件。";
    case InstallationState::kInstalled:
      break;
  }
  return L"确定要卸载Nuvra游戏浏览器吗？";
}
