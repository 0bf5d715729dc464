// Writing the package index beside a package.
#include "engine/package/ByteOrder.h"
#include "engine/package/Crc32.h"
#include "engine/package/PackageIndex.h"
#include "engine/package/PackageWriter.h"

namespace nuvra {

IndexBuilder::IndexBuilder() : index_(kIndexHeaderSize, 0) {}

void IndexBuilder::Add(const char* name, uint16_t nameLength, uint32_t dataLength) {
  uint8_t header[kIndexEntryHeaderSize];
  WriteLe32(header, dataLength);
  WriteLe16(header + 4, nameLength);
  index_.insert(index_.end(), header, header + sizeof(header));
  index_.insert(index_.end(), name, name + nameLength);
  ++records_;
}

bool IndexBuilder::Finish(uint64_t packageSize, uint32_t packageCrc, uint64_t unpackedSize,
                          uint32_t codePage, std::vector<uint8_t>* index) {
  if (packageSize < kContainerHeaderSize || packageSize > UINT32_MAX ||
      unpackedSize > UINT32_MAX || codePage > kMaxCodePage) {
    return false;
  }
  uint8_t* header = index_.data();
  WriteLe32(header, kIndexMagic);
  WriteLe16(header + 4, kIndexVersion);
  WriteLe16(header + 6, kIndexHeaderSize);
  WriteLe32(header + 8, static_cast<uint32_t>(packageSize));
  WriteLe32(header + 12, packageCrc);
  WriteLe32(header + 16, static_cast<uint32_t>(unpackedSize));
  WriteLe32(header + 20, records_);
  WriteLe32(header + 24, static_cast<uint32_t>(index_.size() - kIndexHeaderSize));
  WriteLe32(header + kIndexCodePageOffset, codePage);
  *index = index_;
  uint8_t trailer[kIndexTrailerSize];
  WriteLe32(trailer, Crc32(index->data(), index->size()));
  index->insert(index->end(), trailer, trailer + sizeof(trailer));
  return true;
}

namespace {

bool AppendEntry(const ArchiveRecord& record, void* context) {
  static_cast<IndexBuilder*>(context)->Add(record.name, record.nameLength, record.dataLength);
  return true;
}

}  // namespace

bool BuildPackageIndex(const std::vector<uint8_t>& container, const uint8_t* archive,
                       size_t length, std::vector<uint8_t>* index, uint32_t codePage) {
  IndexBuilder builder;
  index->clear();
  if (container.size() < kContainerHeaderSize ||
      WalkArchive(archive, length, AppendEntry, &builder) != WalkEnd::Clean) {
    return false;
  }
  return builder.Finish(container.size(), Crc32(container.data(), container.size()),
                        ReadLe32(container.data()), codePage, index);
}

}  // namespace nuvra
