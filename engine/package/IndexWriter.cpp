// Writing the package index beside a package.
#include "engine/package/ByteOrder.h"
#include "engine/package/Crc32.h"
#include "engine/package/PackageIndex.h"
#include "engine/package/PackageWriter.h"

namespace nuvra {
namespace {

struct TableBuilder {
  std::vector<uint8_t>* index;
  uint32_t records;
};

bool AppendEntry(const ArchiveRecord& record, void* context) {
  auto* builder = static_cast<TableBuilder*>(context);
  uint8_t header[kIndexEntryHeaderSize];
  WriteLe32(header, record.dataLength);
  WriteLe16(header + 4, record.nameLength);
  builder->index->insert(builder->index->end(), header, header + sizeof(header));
  builder->index->insert(builder->index->end(), record.name, record.name + record.nameLength);
  ++builder->records;
  return true;
}

}  // namespace

bool BuildPackageIndex(const std::vector<uint8_t>& container, const uint8_t* archive,
                       size_t length, std::vector<uint8_t>* index, uint32_t codePage) {
  index->assign(kIndexHeaderSize, 0);
  TableBuilder builder = {index, 0};
  if (container.size() < kContainerHeaderSize || container.size() > UINT32_MAX ||
      codePage > kMaxCodePage ||
      WalkArchive(archive, length, AppendEntry, &builder) != WalkEnd::Clean) {
    index->clear();
    return false;
  }
  uint8_t* header = index->data();
  WriteLe32(header, kIndexMagic);
  WriteLe16(header + 4, kIndexVersion);
  WriteLe16(header + 6, kIndexHeaderSize);
  WriteLe32(header + 8, static_cast<uint32_t>(container.size()));
  WriteLe32(header + 12, Crc32(container.data(), container.size()));
  WriteLe32(header + 16, ReadLe32(container.data()));
  WriteLe32(header + 20, builder.records);
  WriteLe32(header + 24, static_cast<uint32_t>(index->size() - kIndexHeaderSize));
  WriteLe32(header + kIndexCodePageOffset, codePage);
  uint8_t trailer[kIndexTrailerSize];
  WriteLe32(trailer, Crc32(index->data(), index->size()));
  index->insert(index->end(), trailer, trailer + sizeof(trailer));
  return true;
}

}  // namespace nuvra
