// The package index: written by the builder, read back, and refused when
// it or the package it describes is damaged in any byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/package/ByteOrder.h"
#include "engine/package/Crc32.h"
#include "engine/package/PackageIndex.h"
#include "engine/package/PackageWriter.h"

namespace nuvra {
namespace {

struct Made {
  std::vector<uint8_t> archive;
  std::vector<uint8_t> container;
  std::vector<uint8_t> index;
};

Made MakePackage(const std::vector<std::pair<std::string, std::string>>& entries) {
  Made made;
  ArchiveWriter writer;
  for (const auto& [name, content] : entries) {
    writer.AddRecord(name.data(), name.size(), reinterpret_cast<const uint8_t*>(content.data()),
                     content.size());
  }
  made.archive = writer.Take();
  EncodeContainer(made.archive.data(), made.archive.size(), EncodeOptions(), &made.container);
  EXPECT_TRUE(BuildPackageIndex(made.container, made.archive.data(), made.archive.size(),
                                &made.index));
  return made;
}

// The index with its last four bytes replaced by the CRC-32 of the rest.
std::vector<uint8_t> Rechecksummed(std::vector<uint8_t> index) {
  index.resize(index.size() - kIndexTrailerSize);
  uint8_t crc[4];
  WriteLe32(crc, Crc32(index.data(), index.size()));
  index.insert(index.end(), crc, crc + 4);
  return index;
}

const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"NuvraBrowser.exe", std::string(3000, 'b')},
    {"empty.txt", ""},
    {"res\\skin\\a.png", "png"},
};

TEST(Crc32, MatchesTheStandardCheckValue) {
  const char text[] = "123456789";
  EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
  uint32_t state = Crc32Update(kCrc32Initial, reinterpret_cast<const uint8_t*>(text), 4);
  state = Crc32Update(state, reinterpret_cast<const uint8_t*>(text) + 4, 5);
  EXPECT_EQ(Crc32Final(state), 0xCBF43926u);
}

TEST(PackageIndex, RoundTripDescribesThePackage) {
  Made made = MakePackage(kEntries);
  PackageIndex index;
  ASSERT_EQ(ParsePackageIndex(made.index.data(), made.index.size(), &index), IndexStatus::kOk);
  EXPECT_EQ(index.packageSize(), made.container.size());
  EXPECT_EQ(index.unpackedSize(), made.archive.size());
  EXPECT_EQ(index.recordCount(), kEntries.size());
  size_t position = 0;
  IndexEntry entry;
  for (const auto& [name, content] : kEntries) {
    ASSERT_TRUE(index.Next(&position, &entry));
    EXPECT_EQ(std::string(entry.name, entry.nameLength), name);
    EXPECT_EQ(entry.dataLength, content.size());
  }
  EXPECT_FALSE(index.Next(&position, &entry));
  EXPECT_EQ(CheckPackageAgainstIndex(index, made.container.data(), made.container.size()),
            IndexStatus::kOk);
  EXPECT_EQ(index.codePage(), 0u) << "none recorded";
}

// The code page of the names travels in the index; the index built while
// streaming is the index built from the archive.
TEST(PackageIndex, RecordsTheNamesCodePage) {
  Made made = MakePackage(kEntries);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(BuildPackageIndex(made.container, made.archive.data(), made.archive.size(), &bytes,
                                936));
  PackageIndex index;
  ASSERT_EQ(ParsePackageIndex(bytes.data(), bytes.size(), &index), IndexStatus::kOk);
  EXPECT_EQ(index.codePage(), 936u);
  IndexBuilder builder;
  for (const auto& [name, content] : kEntries)
    builder.Add(name.data(), static_cast<uint16_t>(name.size()), static_cast<uint32_t>(content.size()));
  std::vector<uint8_t> streamed;
  ASSERT_TRUE(builder.Finish(made.container.size(), Crc32(made.container.data(), made.container.size()),
                             made.archive.size(), 936, &streamed));
  EXPECT_EQ(streamed, bytes);
  EXPECT_FALSE(BuildPackageIndex(made.container, made.archive.data(), made.archive.size(), &bytes,
                                 0x10000));
}

// CRC-32 finds every error within one byte: any flipped byte of the index
// refuses the index, any flipped byte of the package refuses the package.
TEST(PackageIndex, OneFlippedByteAnywhereIsRefused) {
  Made made = MakePackage(kEntries);
  for (size_t i = 0; i < made.index.size(); ++i) {
    for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
      std::vector<uint8_t> damaged = made.index;
      damaged[i] ^= flip;
      PackageIndex index;
      EXPECT_NE(ParsePackageIndex(damaged.data(), damaged.size(), &index), IndexStatus::kOk)
          << "index byte " << i;
    }
  }
  PackageIndex index;
  ASSERT_EQ(ParsePackageIndex(made.index.data(), made.index.size(), &index), IndexStatus::kOk);
  for (size_t i = 0; i < made.container.size(); ++i) {
    std::vector<uint8_t> damaged = made.container;
    damaged[i] ^= 0x10;
    EXPECT_EQ(CheckPackageAgainstIndex(index, damaged.data(), damaged.size()),
              IndexStatus::kPackageMismatch)
        << "package byte " << i;
  }
  std::vector<uint8_t> longer = made.container;
  longer.push_back(0);
  EXPECT_EQ(CheckPackageAgainstIndex(index, longer.data(), longer.size()),
            IndexStatus::kPackageMismatch);
  EXPECT_EQ(CheckPackageAgainstIndex(index, made.container.data(), made.container.size() - 1),
            IndexStatus::kPackageMismatch);
}

// Indexes whose own checksum is right but whose content is not: each field
// is checked on its own.
TEST(PackageIndex, InconsistentFieldsAreRefused) {
  Made made = MakePackage(kEntries);
  const size_t firstName = kIndexHeaderSize + kIndexEntryHeaderSize;
  struct Case {
    const char* what;
    void (*edit)(std::vector<uint8_t>& index);
    IndexStatus status;
  };
  const Case cases[] = {
      {"magic", [](std::vector<uint8_t>& x) { x[0] = 'X'; }, IndexStatus::kBadMagic},
      {"version 2", [](std::vector<uint8_t>& x) { WriteLe16(&x[4], 2); }, IndexStatus::kBadVersion},
      {"header size", [](std::vector<uint8_t>& x) { WriteLe16(&x[6], 36); }, IndexStatus::kBadLayout},
      {"table length", [](std::vector<uint8_t>& x) { WriteLe32(&x[24], ReadLe32(&x[24]) + 1); },
       IndexStatus::kBadLayout},
      {"record count above the limit", [](std::vector<uint8_t>& x) { WriteLe32(&x[20], 70000); },
       IndexStatus::kBadLayout},
      {"one record more than counted", [](std::vector<uint8_t>& x) { WriteLe32(&x[20], 2); },
       IndexStatus::kBadRecord},
      {"name length past the table",
       [](std::vector<uint8_t>& x) { WriteLe16(&x[kIndexHeaderSize + 4], 0xFFFF); },
       IndexStatus::kBadRecord},
      {"empty name",
       [](std::vector<uint8_t>& x) {
         WriteLe16(&x[kIndexHeaderSize + 4], 0);
         x.erase(x.begin() + firstName, x.begin() + firstName + 16);  // "NuvraBrowser.exe"
         WriteLe32(&x[24], ReadLe32(&x[24]) - 16);
         WriteLe32(&x[16], ReadLe32(&x[16]) - 16);
       },
       IndexStatus::kBadRecord},
      {"sizes do not add up", [](std::vector<uint8_t>& x) { WriteLe32(&x[16], ReadLe32(&x[16]) + 1); },
       IndexStatus::kSizeMismatch},
      {"content size changed",
       [](std::vector<uint8_t>& x) { WriteLe32(&x[kIndexHeaderSize], 2999); },
       IndexStatus::kSizeMismatch},
      {"code page beyond 16 bits",
       [](std::vector<uint8_t>& x) { WriteLe32(&x[kIndexCodePageOffset], 0x10000); },
       IndexStatus::kBadLayout},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> index = made.index;
    c.edit(index);
    index = Rechecksummed(index);
    PackageIndex parsed;
    EXPECT_EQ(ParsePackageIndex(index.data(), index.size(), &parsed), c.status) << c.what;
  }
  PackageIndex parsed;
  for (size_t size = 0; size < kIndexHeaderSize + kIndexTrailerSize; ++size) {
    EXPECT_EQ(ParsePackageIndex(made.index.data(), size, &parsed), IndexStatus::kTooShort);
  }
}

// The installer's check before it touches the disk runs on the index
// alone: a clash between records is found and named there.
TEST(PackageIndex, NamesAreCheckedFromTheIndexAlone) {
  Made sound = MakePackage(kEntries);
  Made clash = MakePackage({{"res", "a file"}, {"a.txt", ""}, {"res\\skin.png", "png"}});
  // An index that names "..\\evil.txt" (made from "xx\\evil.txt"): it
  // parses, and the check names the record.
  Made traversal = MakePackage({{"a.txt", ""}, {"xx\\evil.txt", "x"}});
  const size_t xx = kIndexHeaderSize + 2 * kIndexEntryHeaderSize + 5;
  traversal.index[xx] = traversal.index[xx + 1] = '.';
  traversal.index = Rechecksummed(traversal.index);
  struct Case {
    const Made* made;
    size_t dirChars;
    NameRule rule;
    std::string refused;
  };
  const Case cases[] = {
      {&sound, 9, NameRule::kOk, ""},
      {&sound, 250, NameRule::kTooLongForDirectory, "NuvraBrowser.exe"},
      {&clash, 9, NameRule::kFileFolderClash, "res\\skin.png"},
      {&traversal, 9, NameRule::kDotsOnlyPart, "..\\evil.txt"},
  };
  for (const Case& c : cases) {
    PackageIndex index;
    ASSERT_EQ(ParsePackageIndex(c.made->index.data(), c.made->index.size(), &index),
              IndexStatus::kOk);
    NameRules rules;
    rules.dirChars = c.dirChars;
    NameSetCheck check(rules);
    EXPECT_EQ(CheckIndexedNames(index, &check), c.rule) << c.refused;
    EXPECT_EQ(check.refusedName(), c.refused);
  }
}

// A reader that streams the package learns from its first bytes alone
// whether the decoder will take it: the installer asks before it changes
// anything on disk.
TEST(PackageIndex, HeaderIsCheckedAgainstTheIndexAndTheDecoder) {
  Made made = MakePackage(kEntries);
  // An index of the same records with 100 MiB more content: the window of
  // a 128 MiB dictionary would then be larger than a reader takes.
  std::vector<uint8_t> largeIndex = made.index;
  WriteLe32(&largeIndex[kIndexHeaderSize], 3000 + (100u << 20));
  WriteLe32(&largeIndex[16], ReadLe32(&largeIndex[16]) + (100u << 20));
  largeIndex = Rechecksummed(largeIndex);
  PackageIndex index, large;
  ASSERT_EQ(ParsePackageIndex(made.index.data(), made.index.size(), &index), IndexStatus::kOk);
  ASSERT_EQ(ParsePackageIndex(largeIndex.data(), largeIndex.size(), &large), IndexStatus::kOk);
  struct Case {
    const char* what;
    const PackageIndex* index;
    void (*edit)(std::vector<uint8_t>& header);
    size_t available;
    IndexStatus status;
  };
  const auto none = [](std::vector<uint8_t>&) {};
  const Case cases[] = {
      {"sound", &index, none, 10, IndexStatus::kOk},
      {"unpacked size other than the index's",
       &index, [](std::vector<uint8_t>& h) { WriteLe32(&h[0], ReadLe32(&h[0]) - 1); }, 10,
       IndexStatus::kPackageMismatch},
      {"properties byte 225", &index, [](std::vector<uint8_t>& h) { h[4] = 225; }, 10,
       IndexStatus::kBadHeader},
      {"stream that does not start with 0", &index, [](std::vector<uint8_t>& h) { h[9] = 1; }, 10,
       IndexStatus::kBadHeader},
      {"no stream byte at hand", &index, none, 9, IndexStatus::kBadHeader},
      {"shorter than a header", &index, none, 8, IndexStatus::kPackageMismatch},
      {"a large archive, 16 MiB dictionary",
       &large, [](std::vector<uint8_t>& h) { WriteLe32(&h[0], ReadLe32(&h[0]) + (100u << 20)); },
       10, IndexStatus::kOk},
      {"a large archive, 128 MiB dictionary",
       &large,
       [](std::vector<uint8_t>& h) {
         WriteLe32(&h[0], ReadLe32(&h[0]) + (100u << 20));
         WriteLe32(&h[5], 128u << 20);
       },
       10, IndexStatus::kBadHeader},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> header(made.container.begin(), made.container.begin() + 10);
    c.edit(header);
    EXPECT_EQ(CheckHeaderAgainstIndex(*c.index, header.data(), c.available), c.status) << c.what;
  }
  // A package whose stream is too short for any LZMA stream.
  std::vector<uint8_t> streamless(made.container.begin(), made.container.begin() + 13);
  std::vector<uint8_t> streamlessIndex = made.index;
  WriteLe32(&streamlessIndex[8], 13);
  WriteLe32(&streamlessIndex[12], Crc32(streamless.data(), streamless.size()));
  streamlessIndex = Rechecksummed(streamlessIndex);
  PackageIndex shortIndex;
  ASSERT_EQ(ParsePackageIndex(streamlessIndex.data(), streamlessIndex.size(), &shortIndex),
            IndexStatus::kOk);
  EXPECT_EQ(CheckPackageAgainstIndex(shortIndex, streamless.data(), streamless.size()),
            IndexStatus::kBadHeader);
}

TEST(PackageIndex, EmptyArchiveHasAnEmptyIndex) {
  Made made = MakePackage({});
  PackageIndex index;
  ASSERT_EQ(ParsePackageIndex(made.index.data(), made.index.size(), &index), IndexStatus::kOk);
  EXPECT_EQ(index.recordCount(), 0u);
  EXPECT_EQ(made.index.size(), kIndexHeaderSize + kIndexTrailerSize);
}

}  // namespace
}  // namespace nuvra
