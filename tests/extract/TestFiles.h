// Helpers of the extraction and uninstall-entry tests: a unique temporary
// folder removed with everything in it, small file reads and writes, and
// the path of the fixture programs built beside the test.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

#include "engine/step0/PathRules.h"

inline std::wstring ModuleFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// A fixture program built into the same folder as the test.
inline std::wstring FixturePath(const wchar_t* name) { return ModuleFolder() + name + L".exe"; }

inline bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool FolderExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool PutFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

// The file's bytes, or "<missing>" when it cannot be read.
inline std::string FileText(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

// Runs a program of the Unix system that hosts Wine (for what Wine's own
// calls cannot do) and waits, with a deadline, until `done` holds: the
// process handle of a Unix program is not waited for.
template <typename Done>
bool RunUnixUntil(const char* program, const std::string& arguments, Done done) {
  std::string command = std::string(program) + " " + arguments;
  std::wstring wide(command.begin(), command.end());
  std::wstring exe = L"Z:" + std::wstring(program, program + strlen(program));
  for (wchar_t& c : exe)
    if (c == L'/') c = L'\\';
  STARTUPINFOW startup = {sizeof(startup)};
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(exe.c_str(), &wide[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  // For a Unix program Wine returns no process handle and a thread handle
  // that is stray stack: closing it closed one of the test's own handles
  // (its standard output, whose later lines were lost).
  if (process.hProcess) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(20))
    if (done()) return true;
  return false;
}

// The Unix path of a Windows path under Wine; empty elsewhere.
inline std::string UnixPath(const std::wstring& path) {
  using UnixName = char* (*)(const wchar_t*);
  auto unixName = reinterpret_cast<UnixName>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
  char* name = unixName ? unixName(path.c_str()) : nullptr;
  if (!name) return std::string();
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Removes a link to a folder, never its target.  Wine removes a Unix
// symbolic link neither as a folder nor as a file: the system's rm does.
inline void RemoveFolderLink(const std::wstring& path) {
  if (RemoveDirectoryW(path.c_str()) || DeleteFileW(path.c_str())) return;
  const std::string unix = UnixPath(path);
  if (!unix.empty())
    RunUnixUntil("/bin/rm", unix, [&path] {
      return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    });
}

// Removes a folder and everything below it, never below a link (test
// clean-up only).
inline void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(JoinPath(dir, L"*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = JoinPath(dir, name);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        RemoveFolderLink(path);  // never entered
      } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryW(dir.c_str());
}

// A new, empty folder under the temporary folder; `path()` ends with "\".
class TempDir {
 public:
  TempDir() {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    static unsigned counter = 0;
    wchar_t name[64];
    wsprintfW(name, L"nuvra-extract-%lu-%u\\", GetCurrentProcessId(), ++counter);
    path_ = std::wstring(base) + name;
    RemoveTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~TempDir() { RemoveTree(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + name; }

 private:
  std::wstring path_;
};
