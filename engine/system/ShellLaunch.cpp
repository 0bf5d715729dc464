// Shell hand-offs: every start is a hidden, un-waited ShellExecuteExW.
#include "engine/system/ShellLaunch.h"

#include <objbase.h>
#include <process.h>

#include <memory>
#include <new>
#include <string>

#include "engine/system/OsVersion.h"
#include "engine/system/OsVersionCode.h"

ShellExecuteExFn g_shellExecuteEx = &ShellExecuteExW;
ShellExecuteFn g_shellExecute = &ShellExecuteW;

namespace {

const wchar_t kSetDefBrowserParams[] = L"/SetDefBrowser";

// No mask flags: no process handle is asked for, so nothing waits.
int ShellStart(const wchar_t* verb, const wchar_t* file, const wchar_t* params) {
  SHELLEXECUTEINFOW request = {};
  request.cbSize = sizeof(request);
  request.lpVerb = verb;
  request.lpFile = file;
  request.lpParameters = params;
  request.nShow = SW_HIDE;
  return g_shellExecuteEx(&request) ? 1 : 0;
}

}  // namespace

int ShellOpenFile(const wchar_t* file, const wchar_t* params) {
  return ShellStart(L"open", file, params);
}

int ShellRunSetDefBrowser(const wchar_t* file) {
  const wchar_t* verb = IsVistaOrLaterCode(GetOsVersionCode()) ? L"runas" : L"open";
  return ShellStart(verb, file, kSetDefBrowserParams);
}

namespace {

// The pin thread's own copies: the step may have gone on (and its strings
// be gone) long before a slow shell gets to them.  The thread frees it.
struct PinRequest {
  std::wstring verb;
  std::wstring linkPath;
};

unsigned __stdcall PinOnShellThread(void* arg) {
  std::unique_ptr<PinRequest> request(static_cast<PinRequest*>(arg));
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  g_shellExecute(nullptr, request->verb.c_str(), request->linkPath.c_str(), nullptr, nullptr,
                 SW_HIDE);
  if (SUCCEEDED(hr)) CoUninitialize();
  return 0;
}

}  // namespace

// A verb on a shortcut goes through the shell's context-menu handlers, which
// want a single-threaded apartment; on the install worker's multithreaded
// apartment Wine's handler even uninitialises the worker's COM, and every
// later shortcut step then fails.  So the verb runs on a short-lived thread
// of its own.  The step waits for it only so long: a shell that hangs on the
// verb must not keep the installer alive after its window is gone, and the
// pin's result is not used anyway.  A thread still running then finishes
// (or ends with the process) on its own copies of the strings.
void ShellPinShortcut(const wchar_t* verb, const wchar_t* linkPath, DWORD waitMs) {
  if (!verb || !linkPath) return;
  std::unique_ptr<PinRequest> request(new (std::nothrow) PinRequest{verb, linkPath});
  if (!request) return;
  const uintptr_t thread = _beginthreadex(nullptr, 0, PinOnShellThread, request.get(), 0, nullptr);
  if (!thread) return;
  request.release();  // the thread owns it now
  HANDLE handle = reinterpret_cast<HANDLE>(thread);
  WaitForSingleObject(handle, waitMs);
  CloseHandle(handle);
}
