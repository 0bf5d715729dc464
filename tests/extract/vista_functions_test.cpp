// The functions of later Windows and their XP ways give the same answers.
// Linked into extract_test (the functions found) and extract_test_xp (taken
// as absent), so every case runs both ways.
#include <gtest/gtest.h>
#include <windows.h>

#include "engine/system/Handles.h"
#include "engine/system/VistaFunctions.h"
#include "tests/extract/TestFiles.h"

namespace {

TEST(SameTextIgnoringCase, ComparesAsTheFileSystemDoes) {
  const struct {
    const wchar_t* a;
    int aLength;
    const wchar_t* b;
    int bLength;
    bool same;
  } rows[] = {
      {L"flash.TMP", -1, L"FLASH.tmp", -1, true},
      {L"\\\\?\\C:\\Users\\me\\", -1, L"\\\\?\\c:\\USERS\\ME\\", -1, true},
      {L"Äpfel", -1, L"äPFEL", -1, true},
      {L".tmq", -1, L".tmp", -1, false},
      {L"C:\\", -1, L"C:\\a", -1, false},
      {L".tmp.old", 4, L".TMP", 4, true},
      {L".tm", 3, L".tmp", 4, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(SameTextIgnoringCase(row.a, row.aLength, row.b, row.bLength), row.same)
        << testing::PrintToString(std::wstring(row.a)) << " "
        << testing::PrintToString(std::wstring(row.b));
}

// Attributes and times go through the handle, without the path, and a
// handle without the right to them fails with the system's code.
TEST(FileBasics, ReadAndWrittenThroughTheHandle) {
  TempDir dir;
  const std::wstring path = dir / L"file.bin";
  ASSERT_TRUE(PutFile(path, "content"));
  ScopedFile file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(file.Get(), &info));

  FileBasics basics = {};
  ASSERT_TRUE(GetFileBasics(file.Get(), &basics)) << GetLastError();
  EXPECT_EQ(basics.attributes, info.dwFileAttributes);
  EXPECT_EQ(basics.lastWriteTime.LowPart, info.ftLastWriteTime.dwLowDateTime);
  EXPECT_EQ(static_cast<DWORD>(basics.lastWriteTime.HighPart), info.ftLastWriteTime.dwHighDateTime);

  FileBasics readOnly = basics;
  readOnly.attributes |= FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  ASSERT_TRUE(SetFileBasics(file.Get(), readOnly)) << GetLastError();
  EXPECT_EQ(GetFileAttributesW(path.c_str()), readOnly.attributes);
  ASSERT_TRUE(SetFileBasics(file.Get(), basics)) << GetLastError();
  EXPECT_EQ(GetFileAttributesW(path.c_str()), info.dwFileAttributes);

  SetLastError(0);
  EXPECT_FALSE(GetFileBasics(nullptr, &basics));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_FALSE(SetFileBasics(nullptr, basics));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
