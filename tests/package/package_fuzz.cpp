// libFuzzer target over the package readers.  The input is tried as a
// package index, as an archive (walked), as a name under the GBK rules,
// and as a container: decoded in one piece and streamed in small pieces,
// which must agree.  Every record handed out must lie inside its buffer
// and carry a safe name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/package/ByteOrder.h"
#include "engine/package/NameRules.h"
#include "engine/package/Package.h"
#include "engine/package/PackageIndex.h"
#include "engine/package/PackageStream.h"

namespace {

struct Bounds {
  const uint8_t* begin;
  const uint8_t* end;
};

bool CheckRecord(const nuvra::ArchiveRecord& record, void* context) {
  const auto* bounds = static_cast<const Bounds*>(context);
  const auto* name = reinterpret_cast<const uint8_t*>(record.name);
  if (name < bounds->begin || record.data < name + record.nameLength ||
      static_cast<size_t>(bounds->end - record.data) < record.dataLength ||
      !nuvra::IsSafeArchiveName(record.name, record.nameLength)) {
    std::abort();
  }
  // Touch the first and last content byte so the sanitizer sees any overrun.
  volatile uint8_t sink = 0;
  if (record.dataLength) sink = record.data[0] ^ record.data[record.dataLength - 1];
  (void)sink;
  return true;
}

void WalkChecked(const uint8_t* data, size_t size) {
  Bounds bounds = {data, data + size};
  nuvra::WalkArchive(data, size, CheckRecord, &bounds);
}

bool IsGbkLeadByte(uint8_t byte, void*) { return byte >= 0x81 && byte <= 0xFE; }

// The index reader: whatever it accepts walks within its bytes, and its
// names go through the name check.
void ParseIndex(const uint8_t* data, size_t size) {
  nuvra::PackageIndex index;
  if (nuvra::ParsePackageIndex(data, size, &index) != nuvra::IndexStatus::kOk) return;
  size_t position = 0;
  nuvra::IndexEntry entry;
  uint32_t count = 0;
  while (index.Next(&position, &entry)) {
    const auto* name = reinterpret_cast<const uint8_t*>(entry.name);
    if (entry.nameLength == 0 || entry.nameLength > nuvra::kMaxArchiveNameBytes || name < data ||
        name + entry.nameLength > data + size) {
      std::abort();
    }
    ++count;
  }
  if (count != index.recordCount()) std::abort();
  nuvra::NameSetCheck check{nuvra::NameRules()};
  nuvra::CheckIndexedNames(index, &check);
}

void CheckNames(const uint8_t* data, size_t size) {
  nuvra::NameRules rules;
  rules.isLeadByte = IsGbkLeadByte;
  rules.dirChars = size % 200;
  nuvra::NameSetCheck check(rules, size % 2 == 0);
  // The input split at zero bytes is a list of names.
  const char* text = reinterpret_cast<const char*>(data);
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == 0) {
      check.Add(text + start, i - start, static_cast<uint32_t>(i));
      start = i + 1;
    }
  }
  check.Finish();
}

// The archive the one-shot decoder and walk produce, records concatenated
// as name and content.
std::string OneShotRecords(const uint8_t* data, size_t size, bool* sound) {
  nuvra::DecodedArchive archive;
  nuvra::DecodeResult result = nuvra::DecodeContainer(data, size, &archive);
  if (result.produced > nuvra::ReadLe32(data) || archive.length() != result.produced) {
    std::abort();
  }
  WalkChecked(archive.data(), archive.length());
  std::string records;
  auto append = [](const nuvra::ArchiveRecord& record, void* context) {
    auto* out = static_cast<std::string*>(context);
    out->append(record.name, record.nameLength);
    out->append(reinterpret_cast<const char*>(record.data), record.dataLength);
    return true;
  };
  nuvra::WalkEnd end = nuvra::WalkArchive(archive.data(), archive.length(), append, &records);
  *sound = result.status == nuvra::DecodeStatus::Ok && nuvra::WalkSucceeded(end);
  return records;
}

std::string StreamedRecords(const uint8_t* data, size_t size, size_t inputPiece,
                            size_t outputPiece, bool* sound) {
  nuvra::MemoryInput input(data, size, inputPiece);
  nuvra::StreamOptions options;
  options.maxPiece = outputPiece;
  nuvra::ArchiveStream stream;
  std::string records;
  stream.Open(&input, options);
  nuvra::StreamRecord record;
  while (stream.NextRecord(&record)) {
    if (!nuvra::IsSafeArchiveName(record.name, record.nameLength)) std::abort();
    records.append(record.name, record.nameLength);
    const uint8_t* piece;
    size_t length;
    while (stream.ReadContent(&piece, &length)) {
      if (length == 0 || (outputPiece && length > outputPiece)) std::abort();
      records.append(reinterpret_cast<const char*>(piece), length);
    }
  }
  *sound = nuvra::StreamSucceeded(stream.status());
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WalkChecked(data, size);
  ParseIndex(data, size);
  CheckNames(data, size);

  // The declared size is allocated up front by the one-shot decoder; keep
  // it within what a fuzzing run may allocate.
  nuvra::ContainerHeader header;
  if (!nuvra::ReadContainerHeader(data, size, &header) || header.unpackedSize > (1u << 24)) {
    return 0;
  }
  bool oneShotSound = false, streamSound = false;
  std::string expected = OneShotRecords(data, size, &oneShotSound);
  size_t inputPiece = 1 + data[size - 1] % 16;
  size_t outputPiece = data[size - 1] % 5;
  std::string streamed = StreamedRecords(data, size, inputPiece, outputPiece, &streamSound);
  // Both readers refuse the same packages and agree on every byte of a
  // sound one.  (An empty archive is the exception: the one-shot decoder
  // still wants the range coder's first five bytes, the stream never
  // starts decoding.)
  if (header.unpackedSize == 0) return 0;
  if (oneShotSound != streamSound || (oneShotSound && streamed != expected)) std::abort();
  return 0;
}
