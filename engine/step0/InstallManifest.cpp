#include "engine/step0/InstallManifest.h"

#include "engine/system/DecimalText.h"
#include "engine/package/NameRules.h"

std::string FormatManifest(const std::vector<std::string>& names) {
  std::string text = kManifestHeader;
  text += "\r\n";
  for (const std::string& name : names) {
    text += name;
    text += "\r\n";
  }
  return text;
}

namespace {

// Every rule of an archive name but the code page: UTF-8 has no byte that
// a lead byte could swallow, and its non-ASCII bytes are never separators.
bool IsSafeManifestName(const std::string& name) {
  return nuvra::CheckArchiveName(name.data(), name.size(), nuvra::NameRules()) ==
         nuvra::NameRule::kOk;
}

}  // namespace

bool ParseManifest(const std::string& text, std::vector<std::string>* names) {
  names->clear();
  size_t begin = 0;
  bool header = true;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    begin = end + 1;
    if (header) {
      if (line != kManifestHeader) return false;
      header = false;
      continue;
    }
    if (!line.empty() && IsSafeManifestName(line)) names->push_back(line);
  }
  return !header;
}

namespace {

wchar_t FoldAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c; }

bool StartsWithFolded(const std::wstring& text, const std::wstring& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (FoldAscii(text[i]) != FoldAscii(prefix[i])) return false;
  return true;
}

}  // namespace

bool IsTmpLeftoverOf(const std::wstring& entry, const std::wstring& name) {
  // Not a function-local static: its thread-safe initialisation would pull
  // the run-time's exception and thread support into the installer.
  const std::wstring kTmp = L".tmp";
  if (name.empty() || !StartsWithFolded(entry, name) || entry.size() < name.size() + kTmp.size())
    return false;
  if (!StartsWithFolded(entry.substr(entry.size() - kTmp.size()), kTmp)) return false;
  // Between the name and ".tmp": nothing, or "." and at least one digit.
  const std::wstring middle = entry.substr(name.size(), entry.size() - name.size() - kTmp.size());
  if (middle.empty()) return true;
  if (middle.size() < 2 || middle[0] != L'.') return false;
  for (size_t i = 1; i < middle.size(); ++i)
    if (middle[i] < L'0' || middle[i] > L'9') return false;
  return true;
}

std::wstring TmpNameFor(const std::wstring& name, unsigned attempt) {
  if (attempt == 0) return name + L".tmp";
  std::wstring tmp = name + L".";
  AppendDecimal(&tmp, attempt);
  return tmp + L".tmp";
}
