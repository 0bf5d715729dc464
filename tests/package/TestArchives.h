// Archives and containers made for the package tests: records written by
// ArchiveWriter, compressed by the encoder, with sample content that
// compresses but gives the decoder real work.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/package/PackageWriter.h"

namespace nuvra::test {

struct Entry {
  std::string name;
  std::string content;
  uint16_t reserved = kRecordReserved;
  bool operator==(const Entry& other) const {
    return name == other.name && content == other.content;
  }
};

inline std::vector<uint8_t> MakeArchive(const std::vector<Entry>& entries) {
  ArchiveWriter writer;
  for (const Entry& e : entries) {
    EXPECT_TRUE(writer.AddRecord(e.name.data(), e.name.size(),
                                 reinterpret_cast<const uint8_t*>(e.content.data()),
                                 e.content.size(), e.reserved));
  }
  return writer.Take();
}

inline std::vector<uint8_t> Encode(const std::vector<uint8_t>& archive, bool endMarker = false,
                                   uint32_t dictionary = kPackageDictionarySize) {
  EncodeOptions options;
  options.lzma.dictionarySize = dictionary;
  options.endMarker = endMarker;
  std::vector<uint8_t> container;
  EXPECT_EQ(EncodeContainer(archive.data(), archive.size(), options, &container).status,
            EncodeStatus::Ok);
  return container;
}

// Lines drawn from a small set in pseudo-random order: repeats lie far
// apart, so matches reach back across a small window's wrap.
inline std::string SampleContent(size_t size, unsigned seed) {
  std::string text;
  uint32_t state = seed;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    text += "entry " + std::to_string(state % 1543) + " of the sample\n";
  }
  text.resize(size);
  return text;
}

}  // namespace nuvra::test
