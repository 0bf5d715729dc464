// package_bench PACKAGE [REPEATS]
// Decodes the package with the LZMA SDK decoder in one piece, with the
// streaming reader the installer uses (records and content handed out in
// pieces from a window) and with liblzma's raw decoder, and prints the
// speed of each side by side.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/package/ByteOrder.h"
#include "engine/package/Package.h"
#include "engine/package/PackageStream.h"
#include "tests/package/ReferenceLzma.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> ReadFile(const char* path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path, "rb");
  if (!file) return bytes;
  uint8_t buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return bytes;
}

// Best of `repeats` runs, in seconds: the least disturbed by other load.
template <typename Decode>
double BestSeconds(int repeats, Decode decode) {
  double best = 1e30;
  for (int i = 0; i < repeats; ++i) {
    auto start = Clock::now();
    if (!decode()) {
      std::fprintf(stderr, "package_bench: decoding failed\n");
      std::exit(2);
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// Streams every record's content through, as the installer does, and
// checks the bytes handed out add up to the archive.
bool StreamAll(const std::vector<uint8_t>& package, size_t expected) {
  nuvra::MemoryInput input(package.data(), package.size(), 1 << 16);
  nuvra::ArchiveStream stream;
  if (stream.Open(&input) != nuvra::StreamStatus::kOk) return false;
  size_t total = 0;
  nuvra::StreamRecord record;
  while (stream.NextRecord(&record)) {
    total += nuvra::kRecordHeaderSize + record.nameLength;
    const uint8_t* data;
    size_t length;
    while (stream.ReadContent(&data, &length)) total += length;
  }
  return nuvra::StreamSucceeded(stream.status()) && total <= expected && expected - total <= 8;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: package_bench PACKAGE [REPEATS]\n");
    return 1;
  }
  int repeats = argc > 2 ? std::atoi(argv[2]) : 10;
  std::vector<uint8_t> package = ReadFile(argv[1]);
  nuvra::DecodedArchive archive;
  nuvra::DecodeResult first = nuvra::DecodeContainer(package.data(), package.size(), &archive);
  if (first.status != nuvra::DecodeStatus::Ok) {
    std::fprintf(stderr, "package_bench: %s: %s\n", argv[1], nuvra::DecodeStatusText(first.status));
    return 2;
  }
  const size_t unpacked = archive.length();
  const uint8_t* stream = package.data() + nuvra::kContainerHeaderSize;
  const size_t streamSize = package.size() - nuvra::kContainerHeaderSize;
  const uint32_t dictSize = nuvra::ReadLe32(package.data() + 5);

  std::vector<uint8_t> reference;
  if (!nuvra::test::ReferenceDecode(stream, streamSize, dictSize, unpacked, &reference) ||
      std::memcmp(reference.data(), archive.data(), unpacked) != 0) {
    std::fprintf(stderr, "package_bench: liblzma decodes %s differently\n", argv[1]);
    return 2;
  }

  double sdk = BestSeconds(repeats, [&] {
    nuvra::DecodedArchive out;
    return nuvra::DecodeContainer(package.data(), package.size(), &out).status ==
           nuvra::DecodeStatus::Ok;
  });
  double streamed = BestSeconds(repeats, [&] { return StreamAll(package, unpacked); });
  double xz = BestSeconds(repeats, [&] {
    return nuvra::test::ReferenceDecode(stream, streamSize, dictSize, unpacked, &reference);
  });
  double sdkRate = unpacked / sdk / 1e6, xzRate = unpacked / xz / 1e6;
  double streamRate = unpacked / streamed / 1e6;
  std::printf("archive: %zu bytes unpacked, best of %d decodes each\n", unpacked, repeats);
  std::printf("LZMA SDK decoder (LzmaDecode):  %8.1f MB/s  (%.1f ms)\n", sdkRate, sdk * 1e3);
  std::printf("LZMA SDK streaming reader:      %8.1f MB/s  (%.1f ms)\n", streamRate, streamed * 1e3);
  std::printf("liblzma raw LZMA1 decoder:      %8.1f MB/s  (%.1f ms)\n", xzRate, xz * 1e3);
  std::printf("speed ratio SDK / liblzma:      %8.2f\n", sdkRate / xzRate);

  return 0;
}
