#include "engine/steps/UninstallText.h"

#include "engine/system/DecimalText.h"

// "%4d-%2d-%2d": "2013-12-25", "2014- 1- 1".
std::wstring FormatInstallDate(int year, int month, int day) {
  std::wstring text;
  AppendDecimal(&text, year, 4);
  text.push_back(L'-');
  AppendDecimal(&text, month, 2);
  text.push_back(L'-');
  AppendDecimal(&text, day, 2);
  return text;
}

// "%u.%u": "3.2", "10.0".
std::wstring FormatDisplayVersion(unsigned major, unsigned minor) {
  std::wstring text;
  AppendDecimal(&text, major, 0);
  text.push_back(L'.');
  AppendDecimal(&text, minor, 0);
  return text;
}

std::wstring UninstallCommand(const std::wstring& path) {
  if (path.find(L' ') == std::wstring::npos) return path;
  return L"\"" + path + L"\"";
}
