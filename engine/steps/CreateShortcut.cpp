// Shell links through the shell link object, then a change notice so that
// open shell views show the new link at once.
#include "engine/steps/CreateShortcut.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "engine/system/ComRef.h"

namespace {

// Path notices that are sent without waiting for the shell to handle them.
// Newer SDK headers define SHCNF_FLUSHNOWAIT as 0x3000, which adds the
// waiting flush bit; only the no-wait bit is meant here.
const UINT kNotifyPathNoWait = SHCNF_PATHW | 0x2000;

// The folder part of a path, separator kept: cut after the later of the
// last '\' and the last '/'; empty when there is neither.
std::wstring FolderOf(const wchar_t* path) {
  std::wstring text(path);
  const size_t cut = text.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : text.substr(0, cut + 1);
}

int FailWith(HRESULT hr) {
  SetLastError(static_cast<DWORD>(hr));
  return 0;
}

// The shell link object and its file interface.
HRESULT CreateShellLink(ComRef<IShellLinkW>* link, ComRef<IPersistFile>* file) {
  const HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, link->ReceiveVoid());
  if (FAILED(hr)) return hr;
  return (*link)->QueryInterface(IID_IPersistFile, file->ReceiveVoid());
}

}  // namespace

int CreateShortcut(const wchar_t* description, const wchar_t* target,
                   const wchar_t* linkPath) {
  if (!target || !linkPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ComRef<IShellLinkW> link;
  ComRef<IPersistFile> file;
  HRESULT hr = CreateShellLink(&link, &file);
  if (FAILED(hr)) return FailWith(hr);
  hr = link->SetPath(target);
  if (FAILED(hr)) return FailWith(hr);
  if (description && *description) {
    hr = link->SetDescription(description);
    if (FAILED(hr)) return FailWith(hr);
  }
  hr = file->Save(linkPath, TRUE);
  if (FAILED(hr)) return FailWith(hr);

  const std::wstring folder = FolderOf(linkPath);
  SHChangeNotify(SHCNE_UPDATEDIR | SHCNE_MKDIR, kNotifyPathNoWait, folder.c_str(), nullptr);
  SHChangeNotify(SHCNE_CREATE, kNotifyPathNoWait, linkPath, nullptr);
  return 1;
}

int ReadShortcutTarget(const wchar_t* linkPath, std::wstring* target) {
  ComRef<IShellLinkW> link;
  ComRef<IPersistFile> file;
  HRESULT hr = CreateShellLink(&link, &file);
  if (FAILED(hr)) return FailWith(hr);
  hr = file->Load(linkPath, STGM_READ);
  if (FAILED(hr)) return FailWith(hr);
  // The stored path as written, without resolving the link (which could
  // search the disk for a moved target).
  wchar_t path[MAX_PATH + 1] = {};
  hr = link->GetPath(path, MAX_PATH + 1, nullptr, SLGP_RAWPATH);
  if (FAILED(hr) || hr == S_FALSE) return FailWith(FAILED(hr) ? hr : E_FAIL);
  target->assign(path);
  return 1;
}
