// Install step 3: hands the default-browser registration to the installed
// control program.  Its start is not waited for and its result not read.
#include "engine/CSetupLogic.h"
#include "engine/system/OsVersion.h"
#include "engine/system/OsVersionCode.h"
#include "engine/system/ShellLaunch.h"

int CSetupLogic::StepSetDefaultBrowser() {
  const std::wstring control = m_installDir + L"NuvraCtrl.exe";
  // From Windows 6.0 on the registration needs elevation, which the user
  // may refuse; that refusal fails the step.
  if (IsVistaOrLaterCode(GetOsVersionCode())) return ShellRunSetDefBrowser(control.c_str());
  return ShellOpenFile(control.c_str(), L"/SetDefBrowser");
}
