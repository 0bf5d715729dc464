// Building install packages: the archive writer (records back to back,
// `reserved` = 24) and the encoder that compresses an archive into a
// container (unpacked size, LZMA properties, raw stream without end marker).
// Used by the package tool and by tests; the installer only reads packages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/package/Package.h"

namespace nuvra {

class ArchiveWriter {
 public:
  // Appends one record.  False, with nothing appended, when a field cannot
  // hold the value: a name of 65,536 bytes or more, or an archive that would
  // reach 4 GiB (the container's unpacked size is 32 bits).  Names are
  // stored as given; callers check them with IsSafeArchiveName.
  bool AddRecord(const char* name, size_t nameLength, const uint8_t* data, size_t dataLength,
                 uint16_t reserved = kRecordReserved);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Settings of the shipped packages: lc 3, lp 0, pb 2, 16 MiB dictionary.
constexpr uint32_t kPackageDictionarySize = 1u << 24;
constexpr uint8_t kPackagePropsByte = 0x5D;  // (pb * 5 + lp) * 9 + lc

enum class EncodeStatus {
  Ok,
  TooLarge,     // the archive is 4 GiB or more
  OutOfMemory,
  Cancelled,    // the progress callback asked to stop
  ReadFailed,   // the archive reader reported an error (streaming)
  WriteFailed,  // the container writer reported an error (streaming)
  Failed,       // any other encoder error
};
const char* EncodeStatusText(EncodeStatus status);

// Called now and then with the archive bytes consumed so far; return false
// to cancel.
using EncodeProgress = bool (*)(uint64_t done, uint64_t total, void* context);

// The LZMA encoder's settings.  The defaults made the smallest package of
// a browser-like payload of the shipped size (bench/package/run.sh): lc,
// lp, pb and the 16 MiB dictionary of the shipped packages, the longest
// matches, and a deeper match search (mc 1000 saves 0.05% for 18% more
// time; lc 4, pb 0, lp 2 or shorter fb all lost).
struct LzmaSettings {
  uint32_t dictionarySize = kPackageDictionarySize;
  unsigned lc = 3;
  unsigned lp = 0;
  unsigned pb = 2;
  unsigned fb = 273;      // fast bytes: the longest match searched
  unsigned mc = 1000;     // match-finder cycles; 0: the encoder's own choice
};

struct EncodeOptions {
  LzmaSettings lzma;
  bool endMarker = false;  // packages carry none; tests write one
  EncodeProgress progress = nullptr;
  void* progressContext = nullptr;
};

struct EncodeResult {
  EncodeStatus status;
  int sdkResult;  // the LZMA SDK's SRes
};

// Compresses `archive` with the LZMA SDK encoder at its strongest settings
// and replaces `container` with the whole container.  Single-threaded, so
// the same archive always gives the same bytes.
EncodeResult EncodeContainer(const uint8_t* archive, size_t length, const EncodeOptions& options,
                             std::vector<uint8_t>* container);

// The same, in pieces, for archives of any size: `read` hands out the
// archive (exactly `length` bytes in all: fills `buffer` with up to
// `capacity` bytes and sets `*got`; false on an error), `write` takes the
// container as it comes (first its 9-byte header).  Memory is the encoder's
// own, about eleven times the dictionary, whatever the archive's size.
using ArchiveReader = bool (*)(uint8_t* buffer, size_t capacity, size_t* got, void* context);
using ContainerWriter = bool (*)(const uint8_t* data, size_t length, void* context);
struct EncodeStreams {
  uint64_t length;
  ArchiveReader read;
  void* readContext;
  ContainerWriter write;
  void* writeContext;
};
EncodeResult EncodeContainerStream(const EncodeStreams& streams, const EncodeOptions& options);

// Builds an index record by record, for a writer that never holds the
// archive: Add each record in archive order, then Finish.
class IndexBuilder {
 public:
  IndexBuilder();
  void Add(const char* name, uint16_t nameLength, uint32_t dataLength);
  // The index of a package of `packageSize` bytes with CRC-32 `packageCrc`
  // and unpacked size `unpackedSize`, names in `codePage` (0: none
  // recorded).  False when a field cannot hold its value.
  bool Finish(uint64_t packageSize, uint32_t packageCrc, uint64_t unpackedSize,
              uint32_t codePage, std::vector<uint8_t>* index);

 private:
  std::vector<uint8_t> index_;
  uint32_t records_ = 0;
};

// The index of a package (PackageIndex.h): the package's size and CRC-32,
// and the name and content size of every record of `archive`, which must
// be the archive the package holds, and the code page its names are in (0:
// none recorded).  False when the archive does not walk cleanly, its names
// fail IsSafeArchiveName or the code page is no 16-bit number.
bool BuildPackageIndex(const std::vector<uint8_t>& container, const uint8_t* archive,
                       size_t length, std::vector<uint8_t>* index, uint32_t codePage = 0);

}  // namespace nuvra
