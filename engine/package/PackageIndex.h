// The package index: what the installer must know about its package before
// it touches the install directory, without decoding it.  nuvra-pack writes
// it beside the package; the installer carries it as resource "FILE" 144.
//
// Layout (all integers little-endian):
//   0   4  magic "NPIX"
//   4   2  version (1)
//   6   2  header size (32): where the records start
//   8   4  package size in bytes
//  12   4  CRC-32 of the package's bytes
//  16   4  unpacked size (the package's own field)
//  20   4  record count
//  24   4  length of the record table in bytes
//  28   4  code page of the names: the Windows code page the installer
//          decodes them with (936, 1252, 65001...); 0 when none was
//          recorded, and the installing machine's ANSI code page decodes
//          them (indexes of earlier tools hold 0 here)
//  32      records, in archive order: 4-byte content size, 2-byte name
//          length, the name's bytes
//  end  4  CRC-32 of every byte before it
//
// The index is bytes from outside: ParsePackageIndex checks every field and
// every record (bounds, names of 1 to 259 bytes, sizes adding up to the
// unpacked size) before it accepts one.  Whether the names may be
// installed is CheckIndexedNames's to say, naming the record and the rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/package/NameRules.h"

namespace nuvra {

constexpr uint32_t kIndexMagic = 0x5849504Eu;  // "NPIX"
constexpr uint16_t kIndexVersion = 1;
constexpr size_t kIndexHeaderSize = 32;
constexpr size_t kIndexEntryHeaderSize = 6;  // content size, name length
constexpr size_t kIndexTrailerSize = 4;      // CRC-32
constexpr size_t kIndexCodePageOffset = 28;
// Windows code pages are 16-bit numbers.
constexpr uint32_t kMaxCodePage = 0xFFFF;

enum class IndexStatus {
  kOk,
  kTooShort,         // shorter than header and trailer
  kBadMagic,         // not an index
  kBadVersion,       // an index of a version this reader does not know
  kBadChecksum,      // the index's own CRC-32 does not match: damaged
  kBadLayout,        // header size, table length, record count or code page inconsistent
  kBadRecord,        // a record runs past the table, or its name is empty or too long
  kSizeMismatch,     // the records do not add up to the unpacked size
  kPackageMismatch,  // the package is not the one the index describes
  kBadHeader,        // the package's header is one the decoder would refuse
};
const char* IndexStatusText(IndexStatus status);

struct IndexEntry {
  const char* name;  // not terminated; points into the index bytes
  uint16_t nameLength;
  uint32_t dataLength;
};

// A checked index over bytes the caller keeps alive (a resource, a file
// read into memory).
class PackageIndex {
 public:
  uint32_t packageSize() const { return packageSize_; }
  uint32_t packageCrc() const { return packageCrc_; }
  uint32_t unpackedSize() const { return unpackedSize_; }
  uint32_t recordCount() const { return recordCount_; }
  // The code page the names are in; 0: not recorded.
  uint32_t codePage() const { return codePage_; }

  // Walks the records in archive order: start with position 0, call Next
  // until it returns false.  Never fails on an index that parsed.
  bool Next(size_t* position, IndexEntry* entry) const;

 private:
  friend IndexStatus ParsePackageIndex(const uint8_t*, size_t, PackageIndex*);
  const uint8_t* table_ = nullptr;
  size_t tableLength_ = 0;
  uint32_t packageSize_ = 0;
  uint32_t packageCrc_ = 0;
  uint32_t unpackedSize_ = 0;
  uint32_t recordCount_ = 0;
  uint32_t codePage_ = 0;
};

IndexStatus ParsePackageIndex(const uint8_t* data, size_t size, PackageIndex* index);

// kOk when `package` (size and CRC-32) is the package the index describes
// and its unpacked-size field agrees (kPackageMismatch otherwise), and its
// header passes CheckHeaderAgainstIndex.
IndexStatus CheckPackageAgainstIndex(const PackageIndex& index, const uint8_t* package,
                                     size_t size);

// What the package's first bytes alone tell, for a reader that streams the
// rest: the unpacked-size field is the index's (else kPackageMismatch);
// the properties byte is one the decoder takes, the decoder's window (the
// dictionary, or the unpacked size when smaller) stays within
// kDefaultMaxWindow, and a stream follows that starts as every LZMA stream
// does: at least 5 bytes, the first of them 0 (else kBadHeader).  `start`
// holds the package's first `available` bytes; 10 are enough.
IndexStatus CheckHeaderAgainstIndex(const PackageIndex& index, const uint8_t* start,
                                    size_t available);

// Puts every record of the index through `check` (Add each, then Finish)
// and returns the first rule broken, kOk when none; `check` then names the
// refused record.
NameRule CheckIndexedNames(const PackageIndex& index, NameSetCheck* check);

}  // namespace nuvra
