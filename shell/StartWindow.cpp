#include "shell/StartWindow.h"

#include <string>

#include "engine/system/DecimalText.h"
#include "ui/CSetupUI.h"
#include "ui/window/MainWindow.h"

namespace {

const wchar_t kFailureTitle[] = L"Nuvra游戏浏览器";
const wchar_t kFailureText[] = L"非常抱歉，安装程序窗口无法打开，请重新运行安装程序。\n错误码: ";

}  // namespace

// The text is ASCII and goes out as 8-bit text, which every debugger and
// Wine's own trace (WINEDEBUG=warn+debugstr) show.
void TraceEarlyEnd(const wchar_t* what, DWORD error) {
  std::wstring line = L"NuvraSetup: ";
  line += what;
  line += L", error ";
  AppendDecimal(&line, error);
  line += L"\n";
  const std::string ascii(line.begin(), line.end());
  OutputDebugStringA(ascii.c_str());
}

BOOL OpenInstallerWindow(HINSTANCE instance, DWORD* error) {
  CSetupUI* ui = CSetupUI::GetInstance();
  if (!ui) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    TraceEarlyEnd(L"the skin object could not be made", *error);
    return FALSE;
  }
  ui->CreateResources();
  SetLastError(0);
  if (CreateMainWindow(instance)) return TRUE;
  *error = GetLastError();
  TraceEarlyEnd(L"CreateMainWindow failed, no window", *error);
  return FALSE;
}

void ShowWindowFailure(DWORD error) {
  std::wstring text = kFailureText;
  AppendDecimal(&text, error);
  // Without a display (Wine's null display driver) no message box can
  // show either; the trace and the exit code are then all there is.
  SetLastError(0);
  if (MessageBoxW(nullptr, text.c_str(), kFailureTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND) != IDOK)
    TraceEarlyEnd(L"the message box could not be shown either", GetLastError());
}
