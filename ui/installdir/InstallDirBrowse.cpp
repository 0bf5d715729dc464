// The change-directory button: the system folder browser.
#include <objbase.h>
#include <shlobj.h>

#include "ui/CSetupUI.h"
#include "ui/installdir/InstallDir.h"
#include "ui/installdir/InstallDirSystem.h"

namespace {

const wchar_t kBrowseTitle[] = L"请选择安装目录：";
const UINT kBrowseFlags = BIF_NEWDIALOGSTYLE | BIF_DONTGOBELOWDOMAIN;  // 0x42

// The folder browser with the new dialog style needs a single-threaded COM
// apartment on the calling thread; the window thread is given one for the
// time of the dialog unless it already has one.
class ComApartment {
 public:
  ComApartment() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(m_result)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT m_result;
};

// Shows the folder browser; true with the chosen folder's file-system path
// in `buffer` (kInstallDirBufferChars characters).  False when the user
// cancelled or chose something that is not a file-system folder.
bool ChooseFolder(HWND owner, wchar_t* buffer) {
  ComApartment apartment;
  BROWSEINFOW info = {};
  info.hwndOwner = owner;
  info.pidlRoot = nullptr;  // the desktop
  info.pszDisplayName = buffer;
  info.lpszTitle = kBrowseTitle;
  info.ulFlags = kBrowseFlags;
  LPITEMIDLIST chosen = SHBrowseForFolderW(&info);
  if (!chosen) return false;
  // SHGetPathFromIDListW writes at most MAX_PATH characters.
  const bool isPath = SHGetPathFromIDListW(chosen, buffer) != FALSE;
  CoTaskMemFree(chosen);
  return isPath;
}

}  // namespace

void ApplyChosenFolder(wchar_t* buffer) {
  AppendProductFolder(buffer);
  CSetupUI* ui = CSetupUI::GetInstance();
  if (ui && ui->m_hDirEdit) SetWindowTextW(ui->m_hDirEdit, buffer);
}

void BrowseForInstallDir() {
  CSetupUI* ui = CSetupUI::GetInstance();
  if (!ui) return;
  wchar_t folder[kInstallDirBufferChars] = {};
  if (!ChooseFolder(ui->m_hMainWnd, folder)) return;
  ApplyChosenFolder(folder);
}
