// Reading the package index: every field and record checked before the
// index is accepted, so later walks over it cannot fail.
#include "engine/package/PackageIndex.h"

#include "engine/package/ByteOrder.h"
#include "engine/package/Crc32.h"
#include "engine/package/NameRules.h"
#include "engine/package/Package.h"
#include "engine/package/PackageStream.h"

namespace nuvra {

bool PackageIndex::Next(size_t* position, IndexEntry* entry) const {
  if (*position >= tableLength_ || tableLength_ - *position < kIndexEntryHeaderSize) return false;
  const uint8_t* p = table_ + *position;
  entry->dataLength = ReadLe32(p);
  entry->nameLength = ReadLe16(p + 4);
  if (entry->nameLength > tableLength_ - *position - kIndexEntryHeaderSize) return false;
  entry->name = reinterpret_cast<const char*>(p + kIndexEntryHeaderSize);
  *position += kIndexEntryHeaderSize + entry->nameLength;
  return true;
}

namespace {

// Every record lies within the table and has a name of 1 to 259 bytes,
// and together they fill the table and the unpacked size exactly.  The
// name rules are CheckIndexedNames's, which names the record it refuses.
IndexStatus CheckRecords(const PackageIndex& index, size_t tableLength) {
  size_t position = 0;
  uint32_t count = 0;
  uint64_t archiveBytes = 0;
  IndexEntry entry;
  while (index.Next(&position, &entry)) {
    if (entry.nameLength == 0 || entry.nameLength > kMaxArchiveNameBytes) {
      return IndexStatus::kBadRecord;
    }
    archiveBytes += kRecordHeaderSize + entry.nameLength + entry.dataLength;
    ++count;
  }
  if (position != tableLength || count != index.recordCount()) return IndexStatus::kBadRecord;
  if (archiveBytes != index.unpackedSize()) return IndexStatus::kSizeMismatch;
  return IndexStatus::kOk;
}

}  // namespace

IndexStatus ParsePackageIndex(const uint8_t* data, size_t size, PackageIndex* index) {
  if (data == nullptr || size < kIndexHeaderSize + kIndexTrailerSize) return IndexStatus::kTooShort;
  if (ReadLe32(data) != kIndexMagic) return IndexStatus::kBadMagic;
  if (ReadLe16(data + 4) != kIndexVersion) return IndexStatus::kBadVersion;
  const size_t body = size - kIndexTrailerSize;
  if (Crc32(data, body) != ReadLe32(data + body)) return IndexStatus::kBadChecksum;

  const uint32_t tableLength = ReadLe32(data + 24);
  const uint32_t recordCount = ReadLe32(data + 20);
  if (ReadLe16(data + 6) != kIndexHeaderSize || tableLength != body - kIndexHeaderSize ||
      recordCount > kMaxRecords || ReadLe32(data + kIndexCodePageOffset) > kMaxCodePage) {
    return IndexStatus::kBadLayout;
  }
  PackageIndex checked;
  checked.table_ = data + kIndexHeaderSize;
  checked.tableLength_ = tableLength;
  checked.packageSize_ = ReadLe32(data + 8);
  checked.packageCrc_ = ReadLe32(data + 12);
  checked.unpackedSize_ = ReadLe32(data + 16);
  checked.recordCount_ = recordCount;
  checked.codePage_ = ReadLe32(data + kIndexCodePageOffset);
  IndexStatus records = CheckRecords(checked, tableLength);
  if (records != IndexStatus::kOk) return records;
  *index = checked;
  return IndexStatus::kOk;
}

IndexStatus CheckPackageAgainstIndex(const PackageIndex& index, const uint8_t* package,
                                     size_t size) {
  if (package == nullptr || size != index.packageSize() || size < kContainerHeaderSize ||
      ReadLe32(package) != index.unpackedSize() || Crc32(package, size) != index.packageCrc()) {
    return IndexStatus::kPackageMismatch;
  }
  return CheckHeaderAgainstIndex(index, package, size);
}

namespace {

// The LZMA properties byte is (pb * 5 + lp) * 9 + lc with pb, lp <= 4 and
// lc <= 8; a range decoder starts from 5 bytes, the first always 0.
constexpr uint8_t kPropsByteLimit = 9 * 5 * 5;
constexpr size_t kRangeDecoderInitBytes = 5;

}  // namespace

IndexStatus CheckHeaderAgainstIndex(const PackageIndex& index, const uint8_t* start,
                                    size_t available) {
  const size_t streamAt = kContainerHeaderSize;
  if (start == nullptr || available < streamAt || index.packageSize() < streamAt ||
      ReadLe32(start) != index.unpackedSize())
    return IndexStatus::kPackageMismatch;
  const uint8_t* props = start + 4;
  const uint32_t dictionary = ReadLe32(props + 1);
  const uint32_t window = dictionary < index.unpackedSize() ? dictionary : index.unpackedSize();
  if (props[0] >= kPropsByteLimit || window > kDefaultMaxWindow ||
      index.packageSize() - streamAt < kRangeDecoderInitBytes || available <= streamAt ||
      start[streamAt] != 0)
    return IndexStatus::kBadHeader;
  return IndexStatus::kOk;
}

NameRule CheckIndexedNames(const PackageIndex& index, NameSetCheck* check) {
  size_t position = 0;
  IndexEntry entry;
  while (index.Next(&position, &entry)) {
    NameRule rule = check->Add(entry.name, entry.nameLength, entry.dataLength);
    if (rule != NameRule::kOk) return rule;
  }
  return check->Finish();
}

const char* IndexStatusText(IndexStatus status) {
  switch (status) {
    case IndexStatus::kOk: return "sound index";
    case IndexStatus::kTooShort: return "index shorter than its header";
    case IndexStatus::kBadMagic: return "not a package index";
    case IndexStatus::kBadVersion: return "package index of an unknown version";
    case IndexStatus::kBadChecksum: return "package index damaged (checksum)";
    case IndexStatus::kBadLayout: return "package index with inconsistent sizes";
    case IndexStatus::kBadRecord: return "package index with a bad record";
    case IndexStatus::kSizeMismatch: return "package index records do not add up to the unpacked size";
    case IndexStatus::kPackageMismatch: return "package differs from its index (size or checksum)";
    case IndexStatus::kBadHeader: return "package header the decoder would refuse";
  }
  return "unknown index status";
}

}  // namespace nuvra
