// The manifest file in the install directory: read before the cleaning,
// written (atomically) before the first archived file.
#include "engine/step0/Extraction.h"
#include "engine/step0/InstallManifest.h"

namespace {

// A manifest larger than this is not one an installation wrote.
constexpr DWORD kMaxManifestBytes = 16 * 1024 * 1024;

std::wstring FromUtf8(const std::string& text) {
  const int chars = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                        static_cast<int>(text.size()), nullptr, 0);
  if (chars <= 0) return std::wstring();
  std::wstring wide(chars, L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      &wide[0], chars);
  return wide;
}

std::string ToUtf8(const std::wstring& wide) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string text(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &text[0], bytes,
                      nullptr, nullptr);
  return text;
}

}  // namespace

bool ReadManifest(const std::wstring& dir, std::vector<std::wstring>* names) {
  names->clear();
  ScopedFile file(CreateFileW((dir + kManifestName).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const DWORD size = GetFileSize(file.Get(), nullptr);
  if (size == INVALID_FILE_SIZE || size > kMaxManifestBytes) return false;
  std::string text(size, '\0');
  DWORD read = 0;
  if (size && (!ReadFile(file.Get(), &text[0], size, &read, nullptr) || read != size)) return false;
  std::vector<std::string> lines;
  if (!ParseManifest(text, &lines)) return false;
  for (const std::string& line : lines) {
    const std::wstring name = FromUtf8(line);
    if (!name.empty()) names->push_back(name);
  }
  return true;
}

bool WriteManifest(const std::wstring& dir, const std::vector<std::wstring>& names) {
  std::vector<std::string> lines;
  for (const std::wstring& name : names) lines.push_back(ToUtf8(name));
  const std::string text = FormatManifest(lines);
  const std::wstring path = dir + kManifestName;
  const std::wstring fresh = dir + kManifestNewName;
  if (!FreeFileName(fresh)) return false;
  {
    ScopedFile file(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file ||
        !WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !FlushFileBuffers(file.Get())) {
      if (file && written != text.size()) SetLastError(ERROR_DISK_FULL);
      const DWORD error = GetLastError();
      file.Reset();
      DeleteFileW(fresh.c_str());
      SetLastError(error);
      return false;
    }
  }
  // The rename replaces the old manifest's name, never its content: a
  // reader sees the old list or the new one, whole.
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(fresh.c_str(), path.c_str(), flags)) return true;
  // A read-only (or held) old manifest refuses to be replaced: moved out of
  // the way first.
  if (FreeFileName(path) && MoveFileExW(fresh.c_str(), path.c_str(), flags)) return true;
  const DWORD error = GetLastError();
  DeleteFileW(fresh.c_str());
  SetLastError(error);
  return false;
}
