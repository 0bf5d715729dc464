// The installer's rules for archive names: which names Windows would write
// exactly where the name says, below a given install directory, on a
// machine with a given ANSI code page.  One implementation, used by the
// installer's check before it touches the install directory and by
// nuvra-pack's pack, verify and unpack.  Portable: what depends on the
// machine (the code page's lead bytes, the length of the name in wide
// characters) comes in through NameRules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nuvra {

// Every rule a name or a package can break; kOk breaks none.
enum class NameRule {
  kOk,
  kEmpty,                   // empty name or empty part ("a\\\\b", "a\\")
  kTooManyBytes,            // 260 bytes or more
  kLeadingSeparator,        // "\\a", "/a": absolute
  kDriveOrStream,           // ':' anywhere: "C:a", "a.txt:stream"
  kRefusedCharacter,        // * ? " < > |
  kControlCharacter,        // bytes 0x01-0x1F and 0x7F
  kDotsOnlyPart,            // ".", "..", "...", ". ." : traversal
  kTrailingDotOrSpace,      // "a.", "b ": Windows drops them, another name results
  kDeviceName,              // "NUL", "con.txt", "COM1", "LPT9.log", "CONIN$"
  kLeadByteSwallowsNext,    // a DBCS lead byte before a separator, a byte below 0x40 or the end
  kTooLongForDirectory,     // directory + name reaches 260 characters (248 for a folder)
  kPartTooLong,             // a file or folder name of more than 255 characters
  kUnderData,               // first part is "Data": the user's folder, never written
  kReservedName,            // the installer's own files: "NuvraInstall.lst", "SetupPacket.7z"
  kFileFolderClash,         // "a" is a file in one record and a folder in another
  kCaseVariant,             // "a.txt" and "A.TXT" (refused only when asked: packing)
  kTooManyRecords,          // more records than the installer takes
  kPackageTooLarge,         // package or archive larger than the installer takes
};

// What the rule means, for messages: "names a device (NUL, CON, COM1...)".
const char* NameRuleText(NameRule rule);

// The limits of the 32-bit installer.  The archive is streamed, so its size
// costs no memory; what bounds a package is its own size (it rides in the
// executable's image, which the process maps whole into its 2 GiB address
// space beside the system libraries, its heap and the decoder's window) and
// the number of records (the check keeps every name in memory).
constexpr uint64_t kMaxPackageBytes = uint64_t{1} << 30;   // 1 GiB of compressed package
constexpr uint64_t kMaxArchiveBytes = 0xFFFFFFFFu;         // the 32-bit unpacked-size field
constexpr uint32_t kMaxRecords = 65536;

// Paths are held in buffers of 260 wide characters, terminator included.
constexpr size_t kMaxPathChars = 259;
// CreateDirectoryW refuses a folder path that leaves no room for an 8.3
// name: a folder path stays below 248 characters.
constexpr size_t kMaxFolderPathChars = 247;
// NTFS and FAT hold names of at most 255 characters per part.
constexpr size_t kMaxPartChars = 255;

// True when `byte` starts a two-byte character in the code page: on
// Windows IsDBCSLeadByteEx(CP_ACP, byte); tests pass a GBK (936) predicate.
using LeadBytePredicate = bool (*)(uint8_t byte, void* context);
// Number of wide characters `name` converts to in the code page.  Null:
// the byte count, which is never less (every wide character of a
// conversion comes from at least one byte), so it is the safe bound where
// the code page is unknown.
using WideLengthFunction = size_t (*)(const char* name, size_t length, void* context);

struct NameRules {
  // Characters of the install directory, its final separator included
  // ("C:\\Nuvra\\" is 9).  0 checks names alone.
  size_t dirChars = 0;
  LeadBytePredicate isLeadByte = nullptr;  // null: a single-byte code page
  void* leadByteContext = nullptr;
  WideLengthFunction wideLength = nullptr;
  void* wideLengthContext = nullptr;
};

// The files the installer itself keeps at the top of the install
// directory: its manifest, the manifest while it is replaced, and the copy
// of the package.  A package record of one of these names (in any letter
// case) would be overwritten by the installer, or overwrite its files.
constexpr const char* kReservedNames[] = {"NuvraInstall.lst", "NuvraInstall.lst.new",
                                          "SetupPacket.7z"};
bool IsReservedName(const char* name, size_t length);

// The first rule that `name` breaks on its own, or kOk.  Both '\\' and '/'
// separate parts, as they do for Windows.
NameRule CheckArchiveName(const char* name, size_t length, const NameRules& rules);

// The check of a whole package: Add each record in archive order (each
// name on its own, nothing under "Data", none of the installer's own names,
// record count, archive size), then
// Finish (a file and a folder of the same name, compared without regard to
// ASCII letter case).  The first refusal sticks: later calls return it.
// Two records of the same name are no clash: the later one is written
// over the earlier one.  A package builder refuses them all the same
// (`refuseCaseVariants`): one file of the payload would be lost.
class NameSetCheck {
 public:
  explicit NameSetCheck(const NameRules& rules, bool refuseCaseVariants = false)
      : rules_(rules), refuseCaseVariants_(refuseCaseVariants) {}

  NameRule Add(const char* name, size_t length, uint32_t dataLength);
  NameRule Finish();

  NameRule refusal() const { return refusal_; }
  // The refused record's name (empty while none was refused) and, for a
  // clash, the other record's name.
  const std::string& refusedName() const { return refusedName_; }
  const std::string& clashesWith() const { return clashesWith_; }
  uint32_t records() const { return records_; }
  uint64_t archiveBytes() const { return archiveBytes_; }

 private:
  struct PathEntry {
    std::string folded;  // the path, ASCII letters upper-cased, '/' as '\\'
    bool isFolder;
    uint32_t record;     // index into names_
    size_t length;       // of the name's bytes that make this path
  };
  NameRule Refuse(NameRule rule, const std::string& name);
  void AddPaths(const char* name, size_t length);

  NameRules rules_;
  bool refuseCaseVariants_;
  NameRule refusal_ = NameRule::kOk;
  std::string refusedName_;
  std::string clashesWith_;
  uint32_t records_ = 0;
  uint64_t archiveBytes_ = 0;
  std::vector<std::string> names_;
  std::vector<PathEntry> paths_;
};

// "a\\b: <rule text>" and, for a clash, "(clashes with a)".
std::string DescribeRefusal(const NameSetCheck& check);

}  // namespace nuvra
