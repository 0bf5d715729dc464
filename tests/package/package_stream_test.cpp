// The streaming reader against the one-shot decoder and walk: the same
// records and contents whatever the sizes of the input and output pieces,
// and the same verdict on damaged packages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/package/PackageIndex.h"
#include "engine/package/PackageStream.h"
#include "engine/package/PackageWriter.h"
#include "tests/package/RefusedNames.h"
#include "tests/package/TestArchives.h"

namespace nuvra {
namespace {

using test::Entry;
using test::MakeArchive;
using test::SampleContent;

std::vector<uint8_t> Encode(const std::vector<uint8_t>& archive, uint32_t dictionary,
                            bool endMarker = false) {
  return test::Encode(archive, endMarker, dictionary);
}

const std::vector<Entry>& SampleTree() {
  static const std::vector<Entry> tree = {
      {"NuvraBrowser.exe", SampleContent(60000, 1)},
      {"empty.txt", ""},
      {"plugins\\a.dll", SampleContent(9000, 2)},
      {"res\\skin\\default.css", SampleContent(700, 3)},
      {"res\\copy.txt", SampleContent(60000, 1)},
  };
  return tree;
}

// What the one-shot decoder and walk make of a container.
struct OneShot {
  std::vector<Entry> entries;
  bool sound;
};

bool CollectRecord(const ArchiveRecord& record, void* context) {
  static_cast<std::vector<Entry>*>(context)->push_back(
      {std::string(record.name, record.nameLength),
       std::string(reinterpret_cast<const char*>(record.data), record.dataLength)});
  return true;
}

OneShot DecodeOneShot(const std::vector<uint8_t>& container) {
  OneShot result;
  DecodedArchive archive;
  DecodeResult decoded = DecodeContainer(container.data(), container.size(), &archive);
  WalkEnd end = WalkArchive(archive.data(), archive.length(), CollectRecord, &result.entries);
  result.sound = decoded.status == DecodeStatus::Ok && WalkSucceeded(end);
  return result;
}

struct Streamed {
  std::vector<Entry> entries;
  StreamStatus status;
  size_t longestPiece = 0;
};

Streamed DecodeStreaming(const std::vector<uint8_t>& container, size_t inputPiece,
                         const StreamOptions& options = StreamOptions()) {
  Streamed result;
  MemoryInput input(container.data(), container.size(), inputPiece);
  ArchiveStream stream;
  stream.Open(&input, options);
  StreamRecord record;
  while (stream.NextRecord(&record)) {
    Entry entry = {std::string(record.name, record.nameLength), ""};
    const uint8_t* data;
    size_t length;
    while (stream.ReadContent(&data, &length)) {
      EXPECT_GT(length, 0u);
      entry.content.append(reinterpret_cast<const char*>(data), length);
      if (length > result.longestPiece) result.longestPiece = length;
    }
    if (stream.failed()) break;
    EXPECT_EQ(entry.content.size(), record.dataLength) << entry.name;
    result.entries.push_back(entry);
  }
  result.status = stream.status();
  return result;
}

// A 4 KiB dictionary makes the window wrap many times; 16 MiB holds the
// whole archive.
TEST(PackageStream, EqualsOneShotDecodeForEveryPieceSize) {
  std::vector<uint8_t> archive = MakeArchive(SampleTree());
  for (uint32_t dictionary : {4096u, kPackageDictionarySize}) {
    std::vector<uint8_t> container = Encode(archive, dictionary);
    OneShot expected = DecodeOneShot(container);
    ASSERT_TRUE(expected.sound);
    for (size_t inputPiece : {size_t{0}, size_t{1}, size_t{7}, size_t{4096}}) {
      for (size_t outputPiece : {size_t{0}, size_t{1}, size_t{13}, size_t{65536}}) {
        StreamOptions options;
        options.maxPiece = outputPiece;
        Streamed got = DecodeStreaming(container, inputPiece, options);
        SCOPED_TRACE("dictionary " + std::to_string(dictionary) + ", input pieces of " +
                     std::to_string(inputPiece) + ", output pieces of " +
                     std::to_string(outputPiece));
        EXPECT_EQ(got.status, StreamStatus::kEnd) << StreamStatusText(got.status);
        EXPECT_TRUE(got.entries == expected.entries);
        if (outputPiece) EXPECT_LE(got.longestPiece, outputPiece);
        if (dictionary == 4096u) EXPECT_LE(got.longestPiece, 4096u);
      }
    }
  }
}

TEST(PackageStream, WindowIsTheDictionaryOrTheArchiveWhicheverIsSmaller) {
  std::vector<uint8_t> archive = MakeArchive(SampleTree());
  struct Case {
    uint32_t dictionary;
    size_t window;
  };
  for (const Case& c : {Case{4096u, 4096u}, Case{1u << 24, archive.size()}}) {
    std::vector<uint8_t> container = Encode(archive, c.dictionary);
    MemoryInput input(container.data(), container.size());
    ArchiveStream stream;
    ASSERT_EQ(stream.Open(&input), StreamStatus::kOk);
    EXPECT_EQ(stream.windowSize(), c.window);
  }
  // A dictionary beyond the limit is refused only where the archive needs
  // it whole.
  std::vector<uint8_t> container = Encode(archive, 1u << 24);
  StreamOptions small;
  small.maxWindow = archive.size() - 1;
  EXPECT_EQ(DecodeStreaming(container, 0, small).status, StreamStatus::kWindowTooLarge);
  small.maxWindow = archive.size();
  EXPECT_EQ(DecodeStreaming(container, 0, small).status, StreamStatus::kEnd);
}

// Damaged containers: the stream refuses exactly those the one-shot
// decoder refuses, and hands out only records that were intact.
TEST(PackageStream, DamagedContainersAreRefusedLikeTheOneShotDecoder) {
  std::vector<uint8_t> archive = MakeArchive(SampleTree());
  std::vector<uint8_t> good = Encode(archive, 4096);
  std::vector<uint8_t> marked = Encode(archive, 4096, /*endMarker=*/true);
  auto declaring = [](std::vector<uint8_t> container, uint32_t size) {
    std::memcpy(container.data(), &size, 4);  // little-endian host
    return container;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> container;
    StreamStatus status;
  };
  std::vector<Case> cases = {
      {"empty", {}, StreamStatus::kTooShort},
      {"8 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 8), StreamStatus::kTooShort},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 9),
       StreamStatus::kTruncated},
      {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
       StreamStatus::kTruncated},
      {"declares more than the stream holds", declaring(good, archive.size() + 100),
       StreamStatus::kTruncated},
      {"end marker before the declared size", declaring(marked, archive.size() + 100),
       StreamStatus::kTruncated},
      {"declares 5 bytes more: the stray bytes are missing", declaring(good, archive.size() + 5),
       StreamStatus::kTruncated},
      {"bad properties", good, StreamStatus::kBadProperties},
      {"first range-coder byte not zero", good, StreamStatus::kDataError},
  };
  cases[7].container[4] = 9 * 5 * 5;
  cases[8].container[9] = 1;
  for (const Case& c : cases) {
    for (size_t inputPiece : {size_t{0}, size_t{1}}) {
      Streamed got = DecodeStreaming(c.container, inputPiece);
      EXPECT_EQ(got.status, c.status) << c.what << ": " << StreamStatusText(got.status);
      EXPECT_FALSE(DecodeOneShot(c.container).sound) << c.what;
      for (size_t i = 0; i < got.entries.size(); ++i) {
        EXPECT_TRUE(got.entries[i] == SampleTree()[i]) << c.what;
      }
    }
  }
  // With the end marker and the right size, the package is sound.
  EXPECT_EQ(DecodeStreaming(marked, 1).status, StreamStatus::kEnd);
}

TEST(PackageStream, ArchiveEndsLikeTheWalk) {
  std::vector<uint8_t> archive = MakeArchive(SampleTree());
  for (size_t stray = 0; stray <= 8; ++stray) {
    std::vector<uint8_t> padded = archive;
    padded.insert(padded.end(), stray, 0xFF);  // would read as huge lengths
    Streamed got = DecodeStreaming(Encode(padded, 4096), 3);
    EXPECT_EQ(got.status, stray ? StreamStatus::kEndStrayBytes : StreamStatus::kEnd) << stray;
    EXPECT_EQ(got.entries.size(), SampleTree().size()) << stray;
  }
  for (size_t size = 0; size <= 8; ++size) {
    std::vector<uint8_t> tiny(size, 1);
    Streamed got = DecodeStreaming(Encode(tiny, 4096), 0);
    EXPECT_TRUE(StreamSucceeded(got.status)) << size;
    EXPECT_TRUE(got.entries.empty()) << size;
  }
}

// A record is checked before it is handed out: one that runs past the
// unpacked size, or whose name is refused, ends the stream with the
// records before it delivered and its own offset reported.
TEST(PackageStream, BadRecordsEndTheStreamBeforeTheyAreHandedOut) {
  std::vector<uint8_t> first = MakeArchive({{"first.txt", "ok"}});
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
  uint8_t overrun[] = {5, 0, 24, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd', 'e', 'x'};
  cases.push_back({"content past the end", std::vector<uint8_t>(overrun, overrun + sizeof(overrun))});
  for (const std::string& name : test::RefusedArchiveNames()) {
    cases.push_back({name, MakeArchive({{name, "evil"}, {"last.txt", ""}})});
  }
  for (const auto& [what, tail] : cases) {
    std::vector<uint8_t> archive = first;
    archive.insert(archive.end(), tail.begin(), tail.end());
    std::vector<uint8_t> container = Encode(archive, 4096);
    MemoryInput packaged(container.data(), container.size(), 5);
    ArchiveStream stream;
    ASSERT_EQ(stream.Open(&packaged), StreamStatus::kOk);
    StreamRecord record;
    ASSERT_TRUE(stream.NextRecord(&record)) << what;
    EXPECT_FALSE(stream.NextRecord(&record)) << what;
    EXPECT_TRUE(stream.status() == StreamStatus::kBadName ||
                stream.status() == StreamStatus::kOverrun)
        << what << ": " << StreamStatusText(stream.status());
    EXPECT_EQ(stream.failedOffset(), first.size()) << what;
    // A refused name is reported with the rule it broke.
    if (stream.status() == StreamStatus::kBadName) {
      NameRule rule = CheckArchiveName(what.data(), what.size(), NameRules());
      EXPECT_EQ(stream.refusedNameRule(), rule) << what;
      if (rule != NameRule::kTooManyBytes) {
        EXPECT_EQ(std::string(stream.lastName(), stream.lastNameLength()), what);
      }
    }
  }
}

class Recorder : public RecordSink {
 public:
  explicit Recorder(size_t stopAtRecord = SIZE_MAX) : stopAt_(stopAtRecord) {}
  bool BeginRecord(const StreamRecord& record) override {
    entries.push_back({std::string(record.name, record.nameLength), ""});
    return entries.size() <= stopAt_;
  }
  bool Content(const uint8_t* data, size_t length) override {
    entries.back().content.append(reinterpret_cast<const char*>(data), length);
    return true;
  }
  bool EndRecord() override { return true; }
  std::vector<Entry> entries;

 private:
  size_t stopAt_;
};

TEST(PackageStream, PushFormDeliversTheSameAndStopsOnRequest) {
  std::vector<uint8_t> container = Encode(MakeArchive(SampleTree()), 4096);
  MemoryInput input(container.data(), container.size(), 100);
  Recorder all;
  EXPECT_EQ(StreamPackage(&input, StreamOptions(), &all), StreamStatus::kEnd);
  EXPECT_TRUE(all.entries == SampleTree());

  MemoryInput again(container.data(), container.size());
  Recorder two(2);
  EXPECT_EQ(StreamPackage(&again, StreamOptions(), &two), StreamStatus::kStopped);
  EXPECT_EQ(two.entries.size(), 3u);
}

// A reader that keeps the content pieces it is handed and copies them out
// only when told to release them, as one that writes them on another
// thread does.
class KeepingSink : public RecordSink, public WindowListener {
 public:
  bool BeginRecord(const StreamRecord& record) override {
    entries.push_back({std::string(record.name, record.nameLength), ""});
    return true;
  }
  bool Content(const uint8_t* data, size_t length) override {
    kept_.push_back({entries.size() - 1, data, length});
    return true;
  }
  bool EndRecord() override { return true; }
  void ReleasePieces() override {
    for (const Kept& piece : kept_)
      entries[piece.entry].content.append(reinterpret_cast<const char*>(piece.data), piece.length);
    kept_.clear();
    ++releases;
  }

  std::vector<Entry> entries;
  int releases = 0;

 private:
  struct Kept {
    size_t entry;
    const uint8_t* data;
    size_t length;
  };
  std::vector<Kept> kept_;
};

// Kept pieces are intact when released: before the window starts over
// (a 4 KiB dictionary wraps many times) and before it is freed at the end.
TEST(PackageStream, KeptPiecesStayIntactUntilReleased) {
  std::vector<uint8_t> archive = MakeArchive(SampleTree());
  for (uint32_t dictionary : {4096u, kPackageDictionarySize}) {
    SCOPED_TRACE("dictionary " + std::to_string(dictionary));
    std::vector<uint8_t> container = Encode(archive, dictionary);
    MemoryInput input(container.data(), container.size(), 1000);
    KeepingSink sink;
    StreamOptions options;
    options.windowListener = &sink;
    EXPECT_EQ(StreamPackage(&input, options, &sink), StreamStatus::kEnd);
    EXPECT_TRUE(sink.entries == SampleTree());
    if (dictionary == 4096u) EXPECT_GT(sink.releases, 10);
  }
}

// Content that the reader skips is still decoded: the next record is the
// right one, and a damaged stream inside it is still found.
TEST(PackageStream, SkippedContentStillDecodes) {
  std::vector<uint8_t> container = Encode(MakeArchive(SampleTree()), 4096);
  MemoryInput input(container.data(), container.size());
  ArchiveStream stream;
  ASSERT_EQ(stream.Open(&input), StreamStatus::kOk);
  StreamRecord record;
  std::vector<std::string> names;
  while (stream.NextRecord(&record)) names.emplace_back(record.name, record.nameLength);
  EXPECT_EQ(stream.status(), StreamStatus::kEnd);
  ASSERT_EQ(names.size(), SampleTree().size());
  EXPECT_EQ(names.back(), SampleTree().back().name);

  std::vector<uint8_t> cut(container.begin(), container.end() - 40);
  MemoryInput shortInput(cut.data(), cut.size());
  ArchiveStream shortStream;
  ASSERT_EQ(shortStream.Open(&shortInput), StreamStatus::kOk);
  while (shortStream.NextRecord(&record)) {
  }
  EXPECT_EQ(shortStream.status(), StreamStatus::kTruncated);
}

TEST(PackageStream, RecordsMustBeTheIndexsRecords) {
  std::vector<uint8_t> archive = MakeArchive(SampleTree());
  std::vector<uint8_t> container = Encode(archive, 4096);
  std::vector<uint8_t> indexBytes;
  ASSERT_TRUE(BuildPackageIndex(container, archive.data(), archive.size(), &indexBytes));
  PackageIndex index;
  ASSERT_EQ(ParsePackageIndex(indexBytes.data(), indexBytes.size(), &index), IndexStatus::kOk);
  StreamOptions options;
  options.index = &index;
  EXPECT_EQ(DecodeStreaming(container, 0, options).status, StreamStatus::kEnd);

  std::vector<Entry> renamed = SampleTree();
  renamed[2].name = "plugins\\b.dll";
  std::vector<Entry> fewer(SampleTree().begin(), SampleTree().end() - 1);
  std::vector<Entry> more = SampleTree();
  more.push_back({"extra.txt", "x"});
  for (const auto* other : {&renamed, &fewer, &more}) {
    Streamed got = DecodeStreaming(Encode(MakeArchive(*other), 4096), 0, options);
    EXPECT_EQ(got.status, StreamStatus::kIndexMismatch) << StreamStatusText(got.status);
  }
}

}  // namespace
}  // namespace nuvra
