// The whole removal, in its order: programs, files, links, registry.
#include "payload/uninstall/Uninstall.h"

bool RemoveInstallation(UninstallRun* run) {
  CloseInstalledPrograms(run->dir, run->sparedPid);
  RemoveInstallFiles(run);
  RemoveShortcuts(run);
  RemoveBrowserRegistration(run);
  RemoveUninstallEntry(run);
  return run->left.empty();
}

std::wstring LeftText(const std::vector<std::wstring>& left) {
  constexpr size_t kShown = 5;
  std::wstring text = L"以下内容未能删除：";
  for (size_t i = 0; i < left.size() && i < kShown; ++i) text += L"\r\n" + left[i];
  if (left.size() > kShown) text += L"\r\n……";
  return text;
}
