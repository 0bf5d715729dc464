// Decoding a package in pieces: the LZMA SDK's incremental decoder writes
// into a window of the dictionary's size (or of the unpacked size, when
// that is smaller), and the archive's records are handed out as they come
// out of it: first the record (name and content size), then its content in
// pieces that point into the window.  Memory stays at the window plus a few
// small buffers, whatever the size of the archive.
//
// Pull:  ArchiveStream stream;
//        if (stream.Open(&input, options) != StreamStatus::kOk) ...
//        StreamRecord record;
//        while (stream.NextRecord(&record)) {
//          const uint8_t* piece; size_t length;
//          while (stream.ReadContent(&piece, &length)) use(piece, length);
//          if (stream.failed()) break;
//        }
//        stream.status() is kEnd (or kEndStrayBytes) for a sound package.
// Push:  StreamPackage(&input, options, &sink) drives a RecordSink.
//
// Portable; nothing here touches a file.  Every record is checked before
// it is handed out: it lies within the unpacked size, its name passes
// IsSafeArchiveName and, with an index given, it is the index's next
// record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/package/NameRules.h"
#include "engine/package/Package.h"
#include "engine/package/PackageIndex.h"

namespace nuvra {

// Where the package's bytes come from, in pieces of the source's choosing.
class PackageInput {
 public:
  virtual ~PackageInput() = default;
  // Points `data` at the next piece (valid until the next call) and sets
  // `length`; length 0 at the end.  False on a read error.
  virtual bool Next(const uint8_t** data, size_t* length) = 0;
};

// A package already in memory (a resource, a mapped view), handed out in
// pieces of at most `pieceSize` bytes (0: all at once).
class MemoryInput : public PackageInput {
 public:
  MemoryInput(const uint8_t* data, size_t size, size_t pieceSize = 0)
      : data_(data), left_(size), pieceSize_(pieceSize) {}
  bool Next(const uint8_t** data, size_t* length) override;

 private:
  const uint8_t* data_;
  size_t left_;
  size_t pieceSize_;
};

enum class StreamStatus {
  kOk,              // open, records still to come
  kEnd,             // every record handed out; the archive ended exactly
  kEndStrayBytes,   // every record handed out; 1 to 8 bytes after the last ignored
  kNotOpen,         // Open was not called or did not succeed
  kTooShort,        // the input ended inside the 9-byte header
  kBadProperties,   // properties the decoder does not accept
  kWindowTooLarge,  // the window would exceed StreamOptions::maxWindow
  kOutOfMemory,     // the window or the decoder's tables could not be allocated
  kDataError,       // the decoder met corrupt data
  kTruncated,       // the stream ended before the unpacked size was produced
  kInputError,      // PackageInput::Next failed
  kOverrun,         // a record's name or content runs past the unpacked size
  kBadName,         // a record's name fails IsSafeArchiveName
  kIndexMismatch,   // the record is not the index's next record, or more/fewer records
  kStopped,         // the RecordSink asked to stop
};
const char* StreamStatusText(StreamStatus status);
inline bool StreamSucceeded(StreamStatus s) {
  return s == StreamStatus::kEnd || s == StreamStatus::kEndStrayBytes;
}

// A window no larger than this is taken by default: 64 MiB leaves the
// 32-bit installer ample room.  Packages of this tool use 16 MiB.
constexpr size_t kDefaultMaxWindow = size_t{64} << 20;

// Told before the bytes of the window change: the decoder starts it over
// (overwriting every content piece handed out so far), or the stream ends,
// fails or stops and frees it.  A reader that keeps pieces instead of
// copying them (to write them on another thread) is done with them when
// ReleasePieces returns.
class WindowListener {
 public:
  virtual ~WindowListener() = default;
  virtual void ReleasePieces() = 0;
};

struct StreamOptions {
  size_t maxWindow = kDefaultMaxWindow;
  // Decode at most this many bytes per decoder call (0: as much as fits
  // the window).  Small values serve tests; content pieces are never longer.
  size_t maxPiece = 0;
  // When set, every record must be the index's next one (name and size),
  // and the archive must hold exactly its records.
  const PackageIndex* index = nullptr;
  // When set, content pieces stay valid until it is told to release them
  // (else only until the next call).
  WindowListener* windowListener = nullptr;
};

struct StreamRecord {
  const char* name;      // not terminated; valid until the next NextRecord
  uint16_t nameLength;
  uint16_t reserved;
  uint32_t dataLength;
  uint64_t offset;       // where the record starts in the archive
  uint32_t number;       // 0 for the first record
};

class ArchiveStream {
 public:
  ArchiveStream();
  ~ArchiveStream();
  ArchiveStream(const ArchiveStream&) = delete;
  ArchiveStream& operator=(const ArchiveStream&) = delete;

  // Reads the header, checks the properties and allocates the decoder.
  // `input` must outlive the stream's use.
  StreamStatus Open(PackageInput* input, const StreamOptions& options = StreamOptions());

  // The next record; false at the end of the archive or on an error
  // (status() tells).  Content the caller did not read is skipped.
  bool NextRecord(StreamRecord* record);
  // The next piece of the current record's content (length > 0, valid until
  // the next call); false when the content is complete or on an error.
  bool ReadContent(const uint8_t** data, size_t* length);

  // Ends the stream early (kStopped) and frees the decoder.
  StreamStatus Stop();

  StreamStatus status() const { return status_; }
  bool failed() const { return status_ != StreamStatus::kOk && !StreamSucceeded(status_); }
  uint32_t unpackedSize() const { return unpackedSize_; }
  uint64_t produced() const { return produced_; }   // bytes decoded so far
  size_t windowSize() const { return windowSize_; }
  // Where the failing record starts in the archive (after kOverrun,
  // kBadName, kIndexMismatch).
  uint64_t failedOffset() const { return failedOffset_; }
  // The decoder's result code (SRes) of the last call.
  int sdkResult() const { return sdkResult_; }
  // The name of the last record read (also the refused one after kBadName;
  // empty when it was too long to read) and, after kBadName, the rule
  // it broke.
  const char* lastName() const { return name_; }
  size_t lastNameLength() const { return nameLength_; }
  NameRule refusedNameRule() const { return nameRule_; }

 private:
  bool Fail(StreamStatus status);
  StreamStatus FailOpen(StreamStatus status);
  bool Decode();                              // more output into the window
  bool Take(uint8_t* out, size_t size);       // copies the next archive bytes out
  bool SkipContent();
  bool Finish(uint64_t left);
  bool CheckAgainstIndex(const StreamRecord& record);
  bool RefuseName(const StreamRecord& record, NameRule rule);
  void Release();

  struct Decoder;
  Decoder* decoder_ = nullptr;
  PackageInput* input_ = nullptr;
  StreamOptions options_;
  StreamStatus status_ = StreamStatus::kNotOpen;
  const uint8_t* inData_ = nullptr;   // unread rest of the input's last piece
  size_t inLength_ = 0;
  bool inputEnded_ = false;
  uint8_t* window_ = nullptr;
  size_t windowSize_ = 0;
  size_t readPos_ = 0;                // window bytes before this are handed out
  uint32_t unpackedSize_ = 0;
  uint64_t produced_ = 0;
  uint64_t consumed_ = 0;             // archive bytes handed out or skipped
  uint32_t contentLeft_ = 0;          // of the current record
  uint32_t recordNumber_ = 0;
  size_t indexPosition_ = 0;
  uint64_t failedOffset_ = 0;
  int sdkResult_ = 0;
  char name_[kMaxArchiveNameBytes];
  size_t nameLength_ = 0;
  NameRule nameRule_ = NameRule::kOk;
};

// The push form: for each record BeginRecord, Content for every piece,
// EndRecord; any of them returning false stops the stream (kStopped).
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual bool BeginRecord(const StreamRecord& record) = 0;
  virtual bool Content(const uint8_t* data, size_t length) = 0;
  virtual bool EndRecord() = 0;
};

// Opens, streams every record into `sink` and returns the final status.
// `stream` (optional) receives the state afterwards for failedOffset etc.
StreamStatus StreamPackage(PackageInput* input, const StreamOptions& options, RecordSink* sink,
                           ArchiveStream* stream = nullptr);

}  // namespace nuvra
