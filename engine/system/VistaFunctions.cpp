// Run-time lookups of the functions of later Windows, with the XP ways.
#include "engine/system/VistaFunctions.h"

#include <cwchar>

bool g_findLaterWindowsFunctions = true;

namespace {

static_assert(sizeof(FileBasics) == 40, "FILE_BASIC_INFO's layout");

template <typename Fn>
Fn Later(const char* name) {
  if (!g_findLaterWindowsFunctions) return nullptr;
  return FindSystemFunctionAs<Fn>(L"kernel32.dll", name);
}

template <typename Fn>
Fn Native(const char* name) {
  return FindSystemFunctionAs<Fn>(L"ntdll.dll", name);
}

// FILE_INFO_BY_HANDLE_CLASS's FileBasicInfo, and the native API's
// FileBasicInformation.
constexpr int kFileBasicInfo = 0;
constexpr int kFileBasicInformation = 4;

using CompareOrdinalFn = int(WINAPI*)(const wchar_t* a, int aLength, const wchar_t* b,
                                      int bLength, BOOL ignoreCase);
using FileInfoByHandleFn = BOOL(WINAPI*)(HANDLE file, int infoClass, void* info, DWORD size);
using FinalPathFn = DWORD(WINAPI*)(HANDLE file, wchar_t* buffer, DWORD capacity, DWORD flags);

struct IoStatusBlock {
  union {
    LONG status;
    void* pointer;
  };
  ULONG_PTR information;
};
using NtFileInformationFn = LONG(WINAPI*)(HANDLE file, IoStatusBlock* io, void* info,
                                          ULONG size, int infoClass);
using NtStatusToErrorFn = ULONG(WINAPI*)(LONG status);

wchar_t UpperCase(wchar_t c) {
  CharUpperBuffW(&c, 1);
  return c;
}

// The XP way: the native call that the Vista function wraps.
BOOL NativeFileBasics(const char* function, HANDLE file, FileBasics* basics) {
  const auto call = Native<NtFileInformationFn>(function);
  const auto toError = Native<NtStatusToErrorFn>("RtlNtStatusToDosError");
  if (!call || !toError) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  IoStatusBlock io = {};
  const LONG status = call(file, &io, basics, sizeof(*basics), kFileBasicInformation);
  if (status < 0) {
    SetLastError(toError(status));
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// kernel32.dll and ntdll.dll are mapped from the system folder into every
// process before its first instruction, and no second module of either
// name can be loaded: their handles by name are the system's own.
FARPROC FindSystemFunction(const wchar_t* dll, const char* name) {
  HMODULE module = GetModuleHandleW(dll);
  return module ? GetProcAddress(module, name) : nullptr;
}

BOOL GetFileBasics(HANDLE file, FileBasics* basics) {
  if (const auto get = Later<FileInfoByHandleFn>("GetFileInformationByHandleEx"))
    return get(file, kFileBasicInfo, basics, sizeof(*basics));
  return NativeFileBasics("NtQueryInformationFile", file, basics);
}

BOOL SetFileBasics(HANDLE file, const FileBasics& basics) {
  FileBasics copy = basics;
  if (const auto set = Later<FileInfoByHandleFn>("SetFileInformationByHandle"))
    return set(file, kFileBasicInfo, &copy, sizeof(copy));
  return NativeFileBasics("NtSetInformationFile", file, &copy);
}

DWORD GetFinalPathOfHandle(HANDLE file, wchar_t* buffer, DWORD capacity) {
  if (const auto final = Later<FinalPathFn>("GetFinalPathNameByHandleW"))
    return final(file, buffer, capacity, 0 /* FILE_NAME_NORMALIZED */);
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return 0;
}

bool SameTextIgnoringCase(const wchar_t* a, int aLength, const wchar_t* b, int bLength) {
  if (const auto compare = Later<CompareOrdinalFn>("CompareStringOrdinal"))
    return compare(a, aLength, b, bLength, TRUE) == CSTR_EQUAL;
  const size_t length = aLength < 0 ? wcslen(a) : static_cast<size_t>(aLength);
  if (length != (bLength < 0 ? wcslen(b) : static_cast<size_t>(bLength))) return false;
  for (size_t i = 0; i < length; ++i)
    if (UpperCase(a[i]) != UpperCase(b[i])) return false;
  return true;
}
