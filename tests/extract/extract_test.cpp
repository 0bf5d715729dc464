// Install step 0 against the real file system under Wine: the checks that
// run before the install directory changes (hostile packages), the cleaning
// by manifest and of an earlier version's installation, and the data-safety
// cases (user files, links, files held open, read-only files, long paths).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/CSetupLogic.h"
#include "engine/step0/Extraction.h"
#include "engine/system/Handles.h"
#include "engine/package/ByteOrder.h"
#include "engine/package/Crc32.h"
#include "engine/package/Package.h"
#include "engine/package/PackageIndex.h"
#include "engine/package/PackageWriter.h"
#include "tests/extract/SmallVolume.h"
#include "tests/extract/TestFiles.h"

namespace {

struct Record {
  std::string name;
  std::string data;
};
using Records = std::vector<Record>;

std::vector<uint8_t> MakeArchive(const Records& records) {
  nuvra::ArchiveWriter writer;
  for (const Record& r : records)
    EXPECT_TRUE(writer.AddRecord(r.name.data(), r.name.size(),
                                 reinterpret_cast<const uint8_t*>(r.data.data()), r.data.size()));
  return writer.Take();
}

std::vector<uint8_t> MakeContainer(const std::vector<uint8_t>& archive,
                                   uint32_t dictionary = nuvra::kPackageDictionarySize) {
  std::vector<uint8_t> container;
  nuvra::EncodeOptions options;
  options.lzma.dictionarySize = dictionary;
  EXPECT_EQ(nuvra::EncodeContainer(archive.data(), archive.size(), options, &container).status,
            nuvra::EncodeStatus::Ok);
  return container;
}

// An index in the layout the installer reads, written without the package
// tool's name checks, so that a hostile package can carry one that
// matches it.
std::vector<uint8_t> RawIndex(const std::vector<uint8_t>& container, const Records& records,
                              uint32_t codePage = 0) {
  std::vector<uint8_t> index(nuvra::kIndexHeaderSize, 0);
  uint32_t unpacked = 0;
  for (const Record& r : records) {
    uint8_t entry[nuvra::kIndexEntryHeaderSize];
    nuvra::WriteLe32(entry, static_cast<uint32_t>(r.data.size()));
    nuvra::WriteLe16(entry + 4, static_cast<uint16_t>(r.name.size()));
    index.insert(index.end(), entry, entry + sizeof(entry));
    index.insert(index.end(), r.name.begin(), r.name.end());
    unpacked += static_cast<uint32_t>(nuvra::kRecordHeaderSize + r.name.size() + r.data.size());
  }
  uint8_t* header = index.data();
  nuvra::WriteLe32(header, nuvra::kIndexMagic);
  nuvra::WriteLe16(header + 4, nuvra::kIndexVersion);
  nuvra::WriteLe16(header + 6, nuvra::kIndexHeaderSize);
  nuvra::WriteLe32(header + 8, static_cast<uint32_t>(container.size()));
  nuvra::WriteLe32(header + 12, nuvra::Crc32(container.data(), container.size()));
  nuvra::WriteLe32(header + 16, unpacked);
  nuvra::WriteLe32(header + 20, static_cast<uint32_t>(records.size()));
  nuvra::WriteLe32(header + 24, static_cast<uint32_t>(index.size() - nuvra::kIndexHeaderSize));
  nuvra::WriteLe32(header + nuvra::kIndexCodePageOffset, codePage);
  uint8_t trailer[4];
  nuvra::WriteLe32(trailer, nuvra::Crc32(index.data(), index.size()));
  index.insert(index.end(), trailer, trailer + 4);
  return index;
}

// A copy of the blank fixture program that carries a package as its own
// "FILE" 143 and an index as "FILE" 144: what NuvraSetup.exe is to the
// real step.
class Installer {
 public:
  Installer(const std::vector<uint8_t>& container, const std::vector<uint8_t>& index) {
    path_ = dir_ / L"setup.exe";
    EXPECT_TRUE(CopyFileW(FixturePath(L"fixture_no_version").c_str(), path_.c_str(), FALSE));
    HANDLE update = BeginUpdateResourceW(path_.c_str(), FALSE);
    EXPECT_NE(update, nullptr);
    const std::pair<WORD, const std::vector<uint8_t>*> resources[] = {
        {kPackageResourceId, &container}, {kPackageIndexResourceId, &index}};
    for (const auto& [id, bytes] : resources) {
      if (bytes->empty()) continue;
      EXPECT_TRUE(UpdateResourceW(update, L"FILE", MAKEINTRESOURCEW(id),
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                  const_cast<uint8_t*>(bytes->data()),
                                  static_cast<DWORD>(bytes->size())));
    }
    EXPECT_TRUE(EndUpdateResourceW(update, FALSE));
  }
  // A sound package of `records` with its index.
  explicit Installer(const Records& records)
      : Installer(MakeContainer(MakeArchive(records)), Records(), records) {}
  // `container` described by an index of `records`.
  Installer(const std::vector<uint8_t>& container, const Records&, const Records& records)
      : Installer(container, RawIndex(container, records)) {}

  const std::wstring& path() const { return path_; }

 private:
  TempDir dir_;
  std::wstring path_;
};

const Records kPackageFiles = {
    {"NuvraBrowser.exe", "browser v2"},
    {"NuvraUninstall.exe", "uninstaller"},
    {"plugins\\flash.dll", "plugin"},
    {"res\\skin\\bg.png", "png"},
};

const Installer& SoundInstaller() {
  static const Installer installer(kPackageFiles);
  return installer;
}

void ExpectPackageFilesIn(const std::wstring& dir, const Records& files = kPackageFiles) {
  for (const Record& r : files) {
    const std::wstring name(r.name.begin(), r.name.end());
    EXPECT_EQ(FileText(dir + name), r.data) << r.name;
  }
  EXPECT_FALSE(FileExists(dir + L"SetupPacket.7z"));
}

// Names of the entries of `dir` in the order the file system lists them.
std::vector<std::wstring> Listing(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((dir + L"*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

// Every entry below `dir` with its content ("<folder>", "<link>" for a
// link, which is not entered), for before/after comparisons.
using Tree = std::map<std::wstring, std::string>;
void AddTree(const std::wstring& dir, const std::wstring& relative, Tree* tree) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((dir + relative + L"*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = relative + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      (*tree)[path] = "<link>";
    } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      (*tree)[path] = "<folder>";
      AddTree(dir, path + L"\\", tree);
    } else {
      (*tree)[path] = FileText(dir + path);
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}
Tree TreeOf(const std::wstring& dir) {
  Tree tree;
  AddTree(dir, L"", &tree);
  return tree;
}

std::wstring PendingRenames() {
  HKEY key;
  std::wstring text;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return text;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) ==
      ERROR_SUCCESS) {
    text.resize(size / sizeof(wchar_t));
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type,
                     reinterpret_cast<BYTE*>(&text[0]), &size);
    for (wchar_t& c : text)
      if (c == L'\0') c = L'|';
  }
  RegCloseKey(key);
  return text;
}

// Holds a file open with the given sharing while it lives.
class OpenFile {
 public:
  OpenFile(const std::wstring& path, DWORD share)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
  }
  ~OpenFile() { CloseHandle(handle_); }

 private:
  HANDLE handle_;
};

// A symbolic link to a folder.  Wine's CreateSymbolicLinkW does not create
// one; Wine shows a Unix symbolic link as a folder link (a reparse point),
// so there the link is made by the system's ln.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
  if (CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) &&
      (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES)
    return true;
  const std::string unixLink = UnixPath(link);
  const std::string unixTarget = UnixPath(target);
  if (unixLink.empty() || unixTarget.empty()) return false;
  // No shell between: the paths (of the test's own folders) hold no spaces.
  return RunUnixUntil("/bin/ln", "-s " + unixTarget + " " + unixLink, [&link] {
    const DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  });
}

// A Unix symbolic link to a file, made by the system's ln: Wine shows it
// as a plain file (no reparse attribute).
bool MakeUnixFileLink(const std::wstring& link, const std::wstring& target) {
  const std::string unixLink = UnixPath(link);
  const std::string unixTarget = UnixPath(target);
  if (unixLink.empty() || unixTarget.empty()) return false;
  return RunUnixUntil("/bin/ln", "-s " + unixTarget + " " + unixLink,
                      [&link] { return FileExists(link); });
}

// Also when typed with forward slashes, which the directory keeps.
TEST(ExtractPackage, CreatesAnAbsentDirectoryWithItsParents) {
  for (const wchar_t* sub : {L"a\\b\\c\\", L"a/b/c/"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(sub)));
    TempDir tmp;
    const std::wstring dir = tmp / sub;
    ASSERT_EQ(ExtractPackage(dir, SoundInstaller().path()), 1) << GetLastError();
    ExpectPackageFilesIn(dir);
  }
}

TEST(StepExtractPackage, UnpacksThePackageOfItsOwnFile) {
  TempDir tmp;
  CSetupLogic logic;
  logic.SetInstallDir((tmp / L"own").c_str());
  ASSERT_EQ(logic.StepExtractPackage(), 1) << GetLastError();
  EXPECT_EQ(FileText(tmp / L"own\\NuvraBrowser.exe"), "browser");
  EXPECT_EQ(FileText(tmp / L"own\\res\\skin\\readme.txt"), "own module");
  EXPECT_FALSE(FileExists(tmp / L"own\\SetupPacket.7z"));
}

// The manifest names what the installation put there, and the next
// installation removes exactly that: files of the previous package that
// the new one lacks, their ".tmp" leftovers and the folders they leave
// empty; everything of the user's stays, wherever it lies.
TEST(ExtractPackage, ReinstallRemovesExactlyWhatTheManifestNames) {
  TempDir dir;
  ASSERT_TRUE(CreateDirectoryW((dir / L"photos").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((dir / L"plugins").c_str(), nullptr));
  const Tree userFiles = {{L"letter.doc", "dear user"},
                          {L"photos", "<folder>"},
                          {L"photos\\cat.jpg", std::string("\xFF\xD8\x00\x01", 4)},
                          {L"plugins", "<folder>"},
                          {L"plugins\\mine.dll", "the user's own plugin"}};
  for (const auto& [name, text] : userFiles)
    if (text != "<folder>") ASSERT_TRUE(PutFile(dir / name, text));

  Installer first(Records{{"NuvraBrowser.exe", "v1"}, {"old\\gone.dll", "v1"}, {"plugins\\flash.dll", "v1"}});
  ASSERT_EQ(ExtractPackage(dir.path(), first.path()), 1) << GetLastError();
  EXPECT_EQ(FileText(dir / L"old\\gone.dll"), "v1");
  ASSERT_TRUE(PutFile(dir / L"old\\gone.dll.tmp", "leftover of v1"));
  ASSERT_TRUE(PutFile(dir / L"old\\gone.dll.3.tmp", "leftover of v1"));

  ASSERT_EQ(ExtractPackage(dir.path(), SoundInstaller().path()), 1) << GetLastError();

  ExpectPackageFilesIn(dir.path());
  Tree expected = userFiles;
  for (const Record& r : kPackageFiles) expected[std::wstring(r.name.begin(), r.name.end())] = r.data;
  for (const wchar_t* folder : {L"res", L"res\\skin"}) expected[folder] = "<folder>";
  Tree after = TreeOf(dir.path());
  ASSERT_EQ(after.count(kManifestName), 1u);
  after.erase(kManifestName);
  EXPECT_EQ(after, expected);  // "old" and its leftovers are gone
}

// An installation of an earlier version (no manifest): every file but the
// top-level "Data" folder goes, folders stay.  Only the folder named
// exactly "Data" is spared.
TEST(ExtractPackage, CleansAnEarlierVersionsInstallationSparingItsDataFolder) {
  for (const wchar_t* dataName : {L"Data", L"DATA"}) {
    SCOPED_TRACE(testing::Message() << dataName);
    const bool spared = wcscmp(dataName, L"Data") == 0;
    TempDir dir;
    const std::wstring data = dir / dataName;
    for (const wchar_t* folder : {L"plugins", L"plugins\\deep", L"plugins\\Data", L"empty"})
      ASSERT_TRUE(CreateDirectoryW((dir / folder).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((data + L"\\saves").c_str(), nullptr));
    for (const wchar_t* file : {L"NuvraBrowser.exe", L"old.txt", L"plugins\\old.dll",
                                L"plugins\\deep\\old2.dll", L"plugins\\Data\\nested.txt"})
      ASSERT_TRUE(PutFile(dir / file, "old"));
    ASSERT_TRUE(PutFile(data + L"\\profile.ini", "user data"));
    ASSERT_TRUE(PutFile(data + L"\\saves\\game.sav", "saved game"));

    ASSERT_EQ(ExtractPackage(dir.path(), SoundInstaller().path()), 1) << GetLastError();

    ExpectPackageFilesIn(dir.path());
    for (const wchar_t* file : {L"old.txt", L"plugins\\old.dll", L"plugins\\deep\\old2.dll",
                                L"plugins\\Data\\nested.txt"})
      EXPECT_FALSE(FileExists(dir / file)) << file;
    for (const wchar_t* folder : {L"plugins\\deep", L"plugins\\Data", L"empty"})
      EXPECT_TRUE(FolderExists(dir / folder)) << folder;
    EXPECT_EQ(FileText(data + L"\\profile.ini"), spared ? "user data" : "<missing>");
    EXPECT_EQ(FileText(data + L"\\saves\\game.sav"), spared ? "saved game" : "<missing>");
  }
}

// Each hostile or damaged package is refused before the install directory
// (holding a previous installation) changes, and nothing is written
// anywhere.
TEST(ExtractPackage, RefusesHostilePackagesBeforeTouchingTheDirectory) {
  const Records sound = {{"NuvraBrowser.exe", "b"}, {"plugins\\a.dll", "a"}};
  std::vector<uint8_t> flipped = MakeContainer(MakeArchive(sound));
  const std::vector<uint8_t> soundIndex = RawIndex(flipped, sound);
  flipped[flipped.size() / 2] ^= 0x01;
  const auto with = [&sound](const Record& extra) {
    Records records = sound;
    records.push_back(extra);
    return records;
  };
  // A name that fits alone but not below this directory (set up below,
  // 100 characters long): 100 + 170 >= 260.
  const std::string longName = "plugins\\" + std::string(162, 'n');
  // Sound streams under a header that is not the index's, or that the
  // decoder would refuse only once it starts.
  const std::vector<uint8_t> soundContainer = MakeContainer(MakeArchive(sound));
  const auto withHeader = [&soundContainer](size_t offset, uint8_t value) {
    std::vector<uint8_t> changed = soundContainer;
    changed[offset] = value;
    return changed;
  };
  const std::vector<uint8_t> streamless(soundContainer.begin(),
                                        soundContainer.begin() + nuvra::kContainerHeaderSize);
  struct Case {
    const char* what;
    Records records;  // archive and index, unless `container` is given
    std::vector<uint8_t> container;
    std::vector<uint8_t> index;
    DWORD error;
  } cases[] = {
      {"parent", with({"..\\evil.txt", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"nested parent", with({"res\\..\\..\\evil.txt", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"drive", with({"C:\\evil.txt", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"drive-relative", with({"C:evil.txt", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"leading separator", with({"\\evil.txt", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"stream", with({"NuvraBrowser.exe:evil", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"device", with({"plugins\\con.txt", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"port", with({"COM1.log", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"star", with({"a*b.txt", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"question mark", with({"a?b.txt", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"quote", with({"a\"b.txt", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"angle brackets", with({"a<b>.txt", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"bar", with({"a|b.txt", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"trailing dot", with({"plugins.\\a.dll", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"too long for the directory", with({longName, "x"}), {}, {}, ERROR_FILENAME_EXCED_RANGE},
      {"file/folder clash", with({"plugins", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"clash in other case", with({"PLUGINS\\a.dll\\b", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"under Data", with({"Data\\save.txt", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"the manifest's name", with({"NuvraInstall.lst", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"the manifest's name in capitals", with({"NUVRAINSTALL.LST", "x"}), {}, {},
       ERROR_INVALID_DATA},
      {"the manifest being replaced", with({"nuvrainstall.lst.new", "x"}), {}, {},
       ERROR_INVALID_DATA},
      {"the package copy's name", with({"setuppacket.7Z", "x"}), {}, {}, ERROR_INVALID_DATA},
      {"one flipped byte", {}, flipped, soundIndex, ERROR_INVALID_DATA},
      {"index of another package", {}, MakeContainer(MakeArchive(with({"x.dll", "x"}))),
       soundIndex, ERROR_INVALID_DATA},
      {"no browser executable", {{"plugins\\a.dll", "a"}}, {}, {}, ERROR_INVALID_DATA},
      {"the browser executable a folder", {{"NuvraBrowser.exe\\x", "b"}, {"plugins\\a.dll", "a"}},
       {}, {}, ERROR_INVALID_DATA},
      {"properties byte out of range", sound, withHeader(4, 9 * 5 * 5), {}, ERROR_INVALID_DATA},
      {"zero-length stream", sound, streamless, {}, ERROR_INVALID_DATA},
      {"stream whose first byte is not 0", sound, withHeader(nuvra::kContainerHeaderSize, 1), {},
       ERROR_INVALID_DATA},
      {"unpacked size other than the index's", sound,
       withHeader(0, static_cast<uint8_t>(soundContainer[0] + 1)), {}, ERROR_INVALID_DATA},
  };
  TempDir tmp;
  const std::wstring dir = tmp / (std::wstring(100 - tmp.path().size() - 1, L'd') + L"\\");
  ASSERT_EQ(dir.size(), 100u);
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  {
    Installer previous(Records{{"NuvraBrowser.exe", "old"}, {"plugins\\a.dll", "old"}});
    ASSERT_EQ(ExtractPackage(dir, previous.path()), 1) << GetLastError();
  }
  ASSERT_TRUE(PutFile(dir + L"mine.txt", "the user's"));
  const Tree before = TreeOf(tmp.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> container =
        c.container.empty() ? MakeContainer(MakeArchive(c.records)) : c.container;
    Installer installer(container, c.index.empty() ? RawIndex(container, c.records) : c.index);
    // A short wait: a package without the browser used to be waited for.
    EXPECT_EQ(ExtractPackage(dir, installer.path(), 300), 0);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(TreeOf(tmp.path()), before);
    EXPECT_FALSE(FileExists(L"C:\\evil.txt"));
  }
}

// An installer without a package or without its index fails and writes
// nothing.
TEST(ExtractPackage, FailsWithoutAPackageOrItsIndex) {
  const std::vector<uint8_t> container = MakeContainer(MakeArchive(kPackageFiles));
  Installer noIndex(container, std::vector<uint8_t>());
  const std::wstring installers[] = {FixturePath(L"fixture_no_version"),
                                     FixturePath(L"fixture_empty_package"), noIndex.path()};
  for (const std::wstring& installer : installers) {
    SCOPED_TRACE(testing::PrintToString(installer));
    TempDir dir;
    EXPECT_EQ(ExtractPackage(dir.path(), installer), 0);
    EXPECT_TRUE(Listing(dir.path()).empty());
  }
}

// The files are written on a thread of their own.  A file that cannot be
// made there fails the step with that error, and the writing stops: the
// files before it are written, no later one is made, and the manifest
// names every one.  Another program takes the name (and shares nothing)
// only once the checks have passed: the manifest, written after them,
// tells when.
TEST(ExtractPackage, AFileThatCannotBeMadeStopsTheWriting) {
  // The large first record keeps the writer busy while the name is taken.
  Installer installer(Records{{"NuvraBrowser.exe", std::string(8 << 20, 'b')},
                              {"a.dll", "a"}, {"held.dll", "new"}, {"plugins\\c.dll", "c"},
                              {"d.dll", "d"}});
  TempDir dir;
  ScopedFile held;
  std::thread otherProgram([&dir, &held] {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 20000;) {
      if (GetFileAttributesW((dir / kManifestName).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      held.Reset(CreateFileW((dir / L"held.dll").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
      DWORD written = 0;
      WriteFile(held.Get(), "held", 4, &written, nullptr);
      return;
    }
  });
  EXPECT_EQ(ExtractPackage(dir.path(), installer.path()), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  otherProgram.join();
  ASSERT_TRUE(held) << "the name was not taken in time";
  held.Reset();
  EXPECT_EQ(FileText(dir / L"a.dll"), "a");
  EXPECT_EQ(FileText(dir / L"held.dll"), "held");
  for (const wchar_t* never : {L"plugins\\c.dll", L"d.dll"})
    EXPECT_FALSE(FileExists(dir / never)) << testing::PrintToString(std::wstring(never));
  std::vector<std::wstring> listed;
  ASSERT_TRUE(ReadManifest(dir.path(), &listed));
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"NuvraBrowser.exe", L"a.dll", L"held.dll",
                                               L"plugins\\c.dll", L"d.dll", L"SetupPacket.7z"}));
}

// The writer thread writes straight from the decoder's window, which the
// decoder starts over many times for a package larger than its dictionary:
// every file still comes out as packed.
TEST(ExtractPackage, APackageLargerThanItsDictionaryIsWrittenIntact) {
  Records records = {{"NuvraBrowser.exe", "b"}};
  uint32_t seed = 1;
  for (int i = 0; i < 40; ++i) {
    std::string content(20000 + 997 * i, '\0');
    for (char& c : content) {
      seed = seed * 1103515245u + 12345u;
      c = static_cast<char>('a' + (seed >> 16) % 16);
    }
    records.push_back({"res\\part" + std::to_string(i) + ".dat", content});
  }
  Installer installer(MakeContainer(MakeArchive(records), 64 * 1024), Records(), records);
  TempDir dir;
  ASSERT_EQ(ExtractPackage(dir.path(), installer.path()), 1) << GetLastError();
  ExpectPackageFilesIn(dir.path(), records);
}

// A name that repeats is written by each of its records in turn, the last
// one staying: its file is made only once the earlier one is closed, so
// the earlier one is never moved aside while still open.
TEST(ExtractPackage, ARepeatedNameKeepsItsLastRecord) {
  // The first a.dll is large enough to be still open while later files
  // could be made.
  Installer installer(Records{{"NuvraBrowser.exe", "b"}, {"a.dll", std::string(8 << 20, 'f')},
                              {"res\\x.png", "x"}, {"a.dll", "second"}});
  TempDir dir;
  ASSERT_EQ(ExtractPackage(dir.path(), installer.path()), 1) << GetLastError();
  EXPECT_EQ(FileText(dir / L"a.dll"), "second");
  EXPECT_EQ(FileText(dir / L"res\\x.png"), "x");
  std::vector<std::wstring> names = Listing(dir.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"NuvraBrowser.exe", L"NuvraInstall.lst", L"a.dll",
                                              L"res"}));
  EXPECT_EQ(PendingRenames().find(dir / L"a.dll"), std::wstring::npos) << PendingRenames();
}

// The data-safety table.  Each row prepares the install directory `dir`
// (and `outside`, a folder beside it), installs the sound package over it
// and checks what the user must find afterwards.  A row may ask for an
// install directory of `dirChars` characters, or for both folders on a
// volume of `volumeKib` KiB.
struct SafetyCase {
  const char* what;
  std::function<void(const std::wstring& dir, const std::wstring& outside)> prepare;
  int result;
  std::function<void(const std::wstring& dir, const std::wstring& outside)> check;
  size_t dirChars = 0;
  unsigned volumeKib = 0;
};

// A file held open by "another program" while a row's installation runs.
ScopedFile g_heldDuringRun;

void HoldOpen(const std::wstring& path, DWORD share) {
  g_heldDuringRun.Reset(
      CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(g_heldDuringRun) << GetLastError();
}

// Refused before any change: the caller compares both trees.
std::function<void(const std::wstring&, const std::wstring&)> RefusedWith(DWORD error) {
  return [error](const std::wstring&, const std::wstring&) { EXPECT_EQ(GetLastError(), error); };
}

void PreviousInstall(const std::wstring& dir) {
  Installer previous(Records{{"NuvraBrowser.exe", "v1"}, {"plugins\\flash.dll", "v1"}, {"old.dll", "v1"}});
  ASSERT_EQ(ExtractPackage(dir, previous.path()), 1) << GetLastError();
}

TEST(ExtractPackage, KeepsEveryoneElsesData) {
  const SafetyCase cases[] = {
      {"a folder link inside the install directory, on the package's path",
       [](const std::wstring& dir, const std::wstring& outside) {
         ASSERT_TRUE(PutFile(outside + L"flash.dll", "outside"));
         ASSERT_TRUE(MakeFolderLink(dir + L"plugins", outside.substr(0, outside.size() - 1)));
       },
       0,
       [](const std::wstring& dir, const std::wstring&) {
         EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
         EXPECT_FALSE(FileExists(dir + L"NuvraBrowser.exe"));
       }},
      {"a folder link in an earlier version's installation",
       [](const std::wstring& dir, const std::wstring& outside) {
         ASSERT_TRUE(PutFile(dir + L"NuvraBrowser.exe", "v0"));
         ASSERT_TRUE(PutFile(outside + L"keep.txt", "outside"));
         ASSERT_TRUE(MakeFolderLink(dir + L"linked", outside.substr(0, outside.size() - 1)));
       },
       1,
       [](const std::wstring& dir, const std::wstring&) {
         EXPECT_TRUE(GetFileAttributesW((dir + L"linked").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
       }},
      {"a folder link in a manifest installation",
       [](const std::wstring& dir, const std::wstring& outside) {
         PreviousInstall(dir);
         // The previous installation's folder, swapped for a link to a
         // folder holding a file of the same name.
         ASSERT_TRUE(DeleteFileW((dir + L"plugins\\flash.dll").c_str()));
         ASSERT_TRUE(RemoveDirectoryW((dir + L"plugins").c_str()));
         ASSERT_TRUE(PutFile(outside + L"flash.dll", "outside"));
         ASSERT_TRUE(MakeFolderLink(dir + L"plugins", outside.substr(0, outside.size() - 1)));
       },
       0,
       [](const std::wstring& dir, const std::wstring&) {
         EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
         EXPECT_EQ(FileText(dir + L"old.dll"), "v1");
       }},
      {"hard links to a file outside, of the manifest and of the user's",
       [](const std::wstring& dir, const std::wstring& outside) {
         PreviousInstall(dir);
         ASSERT_TRUE(PutFile(outside + L"shared.bin", "outside"));
         ASSERT_TRUE(DeleteFileW((dir + L"plugins\\flash.dll").c_str()));
         for (const wchar_t* name : {L"plugins\\flash.dll", L"NuvraUninstall.exe"})
           ASSERT_TRUE(CreateHardLinkW((dir + name).c_str(), (outside + L"shared.bin").c_str(),
                                       nullptr));
         // Attributes belong to the file that all its links share.
         ASSERT_TRUE(SetFileAttributesW((outside + L"shared.bin").c_str(), FILE_ATTRIBUTE_READONLY));
       },
       1,
       [](const std::wstring&, const std::wstring& outside) {
         EXPECT_TRUE(GetFileAttributesW((outside + L"shared.bin").c_str()) & FILE_ATTRIBUTE_READONLY);
       }},
      {"a read-only file of the previous installation, installed over twice",
       [](const std::wstring& dir, const std::wstring&) {
         PreviousInstall(dir);
         ASSERT_TRUE(SetFileAttributesW((dir + L"plugins\\flash.dll").c_str(), FILE_ATTRIBUTE_READONLY));
         ASSERT_TRUE(SetFileAttributesW((dir + L"old.dll").c_str(), FILE_ATTRIBUTE_READONLY));
         ASSERT_TRUE(SetFileAttributesW((dir + kManifestName).c_str(), FILE_ATTRIBUTE_READONLY));
         ASSERT_EQ(ExtractPackage(dir, SoundInstaller().path()), 1) << GetLastError();
         ASSERT_TRUE(SetFileAttributesW((dir + L"plugins\\flash.dll").c_str(), FILE_ATTRIBUTE_READONLY));
       },
       1,
       [](const std::wstring& dir, const std::wstring&) {
         EXPECT_FALSE(FileExists(dir + L"old.dll"));
         EXPECT_EQ(Listing(dir + L"plugins\\"), std::vector<std::wstring>{L"flash.dll"});
       }},
      {"a manifest this installer cannot read, beside the user's files",
       [](const std::wstring& dir, const std::wstring&) {
         ASSERT_TRUE(PutFile(dir + L"NuvraBrowser.exe", "v0"));
         ASSERT_TRUE(PutFile(dir + kManifestName, "NuvraInstallManifest 9\r\nmine.txt\r\n"));
         ASSERT_TRUE(PutFile(dir + L"mine.txt", "the user's"));
       },
       1,
       [](const std::wstring& dir, const std::wstring&) {
         EXPECT_EQ(FileText(dir + L"mine.txt"), "the user's");
       }},
      {"a path too long below an earlier version's installation",
       [](const std::wstring& dir, const std::wstring&) {
         ASSERT_TRUE(PutFile(dir + L"NuvraBrowser.exe", "v0"));
         ASSERT_TRUE(PutFile(dir + L"a.txt", "v0"));
         std::wstring deep = dir;
         while (deep.size() < 250) {
           deep += std::wstring(40, L'f') + L"\\";
           ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
         }
         ASSERT_TRUE(PutFile(L"\\\\?\\" + deep + L"deep.txt", "kept"));
         ASSERT_TRUE(PutFile(dir + L"z.txt", "v0"));
       },
       1,
       [](const std::wstring& dir, const std::wstring&) {
         // Skipped, and the cleaning went on past it.
         EXPECT_FALSE(FileExists(dir + L"a.txt"));
         EXPECT_FALSE(FileExists(dir + L"z.txt"));
       }},
      // Each of the following used to fail only after the previous
      // installation was gone: refused before any change now.
      {"a folder where the manifest's new copy is written",
       [](const std::wstring& dir, const std::wstring&) {
         PreviousInstall(dir);
         ASSERT_TRUE(CreateDirectoryW((dir + kManifestName + L".new").c_str(), nullptr));
       },
       0, RefusedWith(ERROR_ALREADY_EXISTS)},
      {"the old browser held open without sharing",
       [](const std::wstring& dir, const std::wstring&) {
         PreviousInstall(dir);
         HoldOpen(dir + L"NuvraBrowser.exe", 0);
       },
       0, RefusedWith(ERROR_SHARING_VIOLATION)},
      {"an old file the package replaces, held open for reading",
       [](const std::wstring& dir, const std::wstring&) {
         PreviousInstall(dir);
         HoldOpen(dir + L"plugins\\flash.dll", FILE_SHARE_READ);
       },
       0, RefusedWith(ERROR_SHARING_VIOLATION)},
      {"an old file the package drops, held open for reading and writing",
       [](const std::wstring& dir, const std::wstring&) {
         PreviousInstall(dir);
         HoldOpen(dir + L"old.dll", FILE_SHARE_READ | FILE_SHARE_WRITE);
       },
       0, RefusedWith(ERROR_SHARING_VIOLATION)},
      {"a killed run's package copy, held open without sharing",
       [](const std::wstring& dir, const std::wstring&) {
         PreviousInstall(dir);
         ASSERT_TRUE(PutFile(dir + kPackageCopyName, "partial"));
         HoldOpen(dir + kPackageCopyName, 0);
       },
       0, RefusedWith(ERROR_SHARING_VIOLATION)},
      {"a file whose \".tmp\" name would pass the path limit",
       [](const std::wstring& dir, const std::wstring&) {
         PreviousInstall(dir);
         ASSERT_EQ((dir + L"plugins\\flash.dll.tmp").size(), 260u);
       },
       0, RefusedWith(ERROR_FILENAME_EXCED_RANGE), 239},
      // Wine renames and deletes the target of such a link, not the link.
      {"an old file swapped for a Unix symbolic link to a file outside",
       [](const std::wstring& dir, const std::wstring& outside) {
         PreviousInstall(dir);
         ASSERT_TRUE(PutFile(outside + L"keep.txt", "outside"));
         ASSERT_TRUE(DeleteFileW((dir + L"old.dll").c_str()));
         ASSERT_TRUE(MakeUnixFileLink(dir + L"old.dll", outside + L"keep.txt"));
       },
       0, RefusedWith(ERROR_CANT_ACCESS_FILE)},
      {"a \".tmp\" leftover that is a Unix symbolic link to a file outside",
       [](const std::wstring& dir, const std::wstring& outside) {
         PreviousInstall(dir);
         ASSERT_TRUE(PutFile(outside + L"keep.txt", "outside"));
         ASSERT_TRUE(MakeUnixFileLink(dir + L"old.dll.tmp", outside + L"keep.txt"));
       },
       0, RefusedWith(ERROR_CANT_ACCESS_FILE)},
      {"a volume with room for the bytes but not for a cluster per file",
       [](const std::wstring& dir, const std::wstring&) { PreviousInstall(dir); },
       0, RefusedWith(ERROR_DISK_FULL), 0, 32},
  };
  for (const SafetyCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    std::unique_ptr<SmallVolume> volume;
    std::wstring base = tmp.path();
    if (c.volumeKib) {
      if (!HostUserIsRoot()) {
        std::cout << "[ SKIPPED  ] row \"" << c.what << "\": mounting a tmpfs needs root\n";
        continue;
      }
      volume.reset(new SmallVolume(c.volumeKib));
      ASSERT_FALSE(volume->root().empty()) << "no tmpfs volume";
      base = volume->root();
    }
    const std::wstring dir =
        c.dirChars ? base + std::wstring(c.dirChars - base.size() - 1, L'd') + L"\\"
                   : base + L"inst\\";
    const std::wstring outside = base + L"outside\\";
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
    c.prepare(dir, outside);
    if (HasFatalFailure()) return;
    const Tree outsideBefore = TreeOf(outside);
    const Tree dirBefore = TreeOf(dir);
    EXPECT_EQ(ExtractPackage(dir, SoundInstaller().path()), c.result) << GetLastError();
    c.check(dir, outside);
    EXPECT_EQ(TreeOf(outside), outsideBefore);
    if (c.result) {
      ExpectPackageFilesIn(dir);
    } else {
      EXPECT_EQ(TreeOf(dir), dirBefore);
    }
    g_heldDuringRun.Reset();
    if (volume) {
      RemoveTree(dir);
      RemoveTree(outside);
    }
  }
}

// A file that another process holds open with delete sharing: the old
// installer deleted it (which only marks it) and wrote the new file into
// it, which then vanished with the other handle.
TEST(ExtractPackage, MovesAFileHeldWithDeleteSharingOutOfItsName) {
  TempDir dir;
  PreviousInstall(dir.path());
  {
    OpenFile held(dir / L"NuvraBrowser.exe", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_EQ(ExtractPackage(dir.path(), SoundInstaller().path()), 1) << GetLastError();
  }
  ExpectPackageFilesIn(dir.path());
}

// The old browser still running: its file moves aside and the new one is
// written under its name; a second installation while it still runs
// leaves the leftover under its name instead of piling suffixes up.
TEST(ExtractPackage, RenamesAFileInUseAndDefersItsDeletion) {
  TempDir dir;
  const std::wstring browser = dir / L"NuvraBrowser.exe";
  ASSERT_TRUE(CopyFileW(FixturePath(L"fixture_no_version").c_str(), browser.c_str(), FALSE));
  {
    // A loaded program image cannot be deleted but can be renamed.
    ScopedModule loaded(LoadLibraryW(browser.c_str()));
    ASSERT_TRUE(loaded);
    ASSERT_FALSE(DeleteFileW(browser.c_str()));
    EXPECT_EQ(ExtractPackage(dir.path(), SoundInstaller().path()), 1) << GetLastError();
    ExpectPackageFilesIn(dir.path());
    EXPECT_TRUE(FileExists(browser + L".tmp"));
    EXPECT_NE(PendingRenames().find(dir / L"NuvraBrowser.exe.tmp"), std::wstring::npos)
        << PendingRenames();

    // Again while the old image still runs: its leftover stays where it
    // is, scheduled again, instead of moving on to ".tmp.tmp".
    EXPECT_EQ(ExtractPackage(dir.path(), SoundInstaller().path()), 1) << GetLastError();
    ExpectPackageFilesIn(dir.path());
    EXPECT_TRUE(FileExists(browser + L".tmp"));
    EXPECT_FALSE(FileExists(browser + L".tmp.tmp"));
  }
}

TEST(ExtractPackage, FailsWhenTheInstallPathNamesAFile) {
  TempDir tmp;
  ASSERT_TRUE(PutFile(tmp / L"file", "not a folder"));
  EXPECT_EQ(ExtractPackage(tmp / L"file\\", SoundInstaller().path()), 0);
  EXPECT_EQ(FileText(tmp / L"file"), "not a folder");
}

// A folder of the user's where the package has a file: refused before the
// previous installation is touched.
TEST(ExtractPackage, RefusesAFolderWhereThePackageHasAFile) {
  TempDir dir;
  PreviousInstall(dir.path());
  ASSERT_TRUE(CreateDirectoryW((dir / L"NuvraUninstall.exe").c_str(), nullptr));
  const Tree before = TreeOf(dir.path());
  EXPECT_EQ(ExtractPackage(dir.path(), SoundInstaller().path()), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(TreeOf(dir.path()), before);
}

// The wait is for a file: a folder of the browser's name does not end it.
// (A package without the browser is refused before anything is written;
// the wait guards against the file going again, say by another program.)
TEST(WaitForFile, GivesUpOnAFolderOfTheName) {
  TempDir dir;
  ASSERT_TRUE(CreateDirectoryW((dir / L"NuvraBrowser.exe").c_str(), nullptr));
  const DWORD start = GetTickCount();
  EXPECT_FALSE(WaitForFile(dir / L"NuvraBrowser.exe", 300));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_LT(GetTickCount() - start, 5000u);
  ASSERT_TRUE(PutFile(dir / L"NuvraWeb.exe", "web"));
  EXPECT_TRUE(WaitForFile(dir / L"NuvraWeb.exe", 300));
}

// A folder that resolves to the root of a volume, under any name, is never
// taken for an installation to clean.
TEST(IsVolumeRoot, ComparesTheFolderWithItsVolumesMountPoint) {
  TempDir tmp;
  ASSERT_TRUE(MakeFolderLink(tmp / L"root", L"C:\\"));
  EXPECT_TRUE(IsVolumeRoot(tmp / L"root"));
  EXPECT_TRUE(IsVolumeRoot(tmp / L"root\\"));
  EXPECT_TRUE(IsVolumeRoot(L"C:\\"));
  EXPECT_TRUE(IsVolumeRoot(tmp / L"missing"));
  EXPECT_FALSE(IsVolumeRoot(tmp.path()));
}

// Names are decoded with the code page the package's index records,
// whatever this machine's own (the suite runs again on a prefix whose ANSI
// code page is 936); without one, with this machine's, as always.
TEST(ExtractPackage, DecodesNamesWithTheRecordedCodePage) {
  const UINT acp = GetACP();
  std::printf("this machine's ANSI code page: %u\n", acp);
  // The run on another code page must really have it.
  char expected[8] = "";
  if (GetEnvironmentVariableA("NUVRA_EXPECT_ACP", expected, sizeof(expected)) > 0)
    ASSERT_EQ(std::to_string(acp), expected);
  struct Case {
    const char* what;
    uint32_t codePage;
    std::string name;
    std::wstring installed;
  } cases[] = {
      {"GBK", 936, "\xd3\xce\xcf\xb7\\\xcb\xb5\xc3\xf7.txt", L"\u6e38\u620f\\\u8bf4\u660e.txt"},
      {"Western", 1252, "caf\xe9.txt", L"caf\u00e9.txt"},
      {"UTF-8", 65001, "\xe6\xb8\xb8 caf\xc3\xa9.txt", L"\u6e38 caf\u00e9.txt"},
      {"Shift-JIS", 932, "\x83\x51\x81\x5b\x83\x80.txt", L"\u30b2\u30fc\u30e0.txt"},
      {"none recorded: this machine's", 0, "\xd3\xce.txt",
       acp == 936 ? L"\u6e38.txt" : L"\u00d3\u00ce.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Records records = {{"NuvraBrowser.exe", "b"}, {c.name, "named"}};
    const std::vector<uint8_t> container = MakeContainer(MakeArchive(records));
    Installer installer(container, RawIndex(container, records, c.codePage));
    TempDir dir;
    ASSERT_EQ(ExtractPackage(dir.path(), installer.path()), 1) << GetLastError();
    EXPECT_EQ(FileText(dir / c.installed), "named");
  }
  // A name that is no text in the recorded code page, or a code page this
  // machine lacks, is refused, nothing written.
  const struct {
    uint32_t codePage;
    const char* name;
  } refused[] = {{65001, "caf\xe9.txt"}, {12345, "a.txt"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.codePage);
    const Records broken = {{"NuvraBrowser.exe", "b"}, {r.name, "x"}};
    const std::vector<uint8_t> container = MakeContainer(MakeArchive(broken));
    Installer installer(container, RawIndex(container, broken, r.codePage));
    TempDir dir;
    EXPECT_EQ(ExtractPackage(dir.path(), installer.path()), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_TRUE(Listing(dir.path()).empty());
  }
}

// The install directory itself leaves no room for the package copy.
TEST(ExtractPackage, RefusesADirectoryTooLongForItsOwnFiles) {
  TempDir tmp;
  std::wstring dir = tmp.path();
  while (dir.size() < 250) dir += std::wstring(std::min<size_t>(40, 250 - dir.size()), L'e') + L"\\";
  EXPECT_EQ(ExtractPackage(dir, SoundInstaller().path()), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_TRUE(Listing(tmp.path()).empty());
}

}  // namespace
