// The package decoded in pieces: LzmaDec_DecodeToDic into a window that is
// handed out as it fills and reused from its start once it is full.
#include "engine/package/PackageStream.h"

#include <cstdlib>
#include <cstring>

#include <lzma/LzmaDec.h>

#include "engine/package/ByteOrder.h"
#include "engine/package/LzmaAlloc.h"

namespace nuvra {

bool MemoryInput::Next(const uint8_t** data, size_t* length) {
  size_t piece = (pieceSize_ == 0 || pieceSize_ > left_) ? left_ : pieceSize_;
  *data = data_;
  *length = piece;
  data_ += piece;
  left_ -= piece;
  return true;
}

struct ArchiveStream::Decoder {
  CLzmaDec state;
};

ArchiveStream::ArchiveStream() = default;

ArchiveStream::~ArchiveStream() { Release(); }

void ArchiveStream::Release() {
  if (decoder_ != nullptr) {
    LzmaDec_FreeProbs(&decoder_->state, HeapSzAlloc());
    std::free(decoder_);
    decoder_ = nullptr;
  }
  if (window_ != nullptr && options_.windowListener != nullptr)
    options_.windowListener->ReleasePieces();
  std::free(window_);
  window_ = nullptr;
}

bool ArchiveStream::Fail(StreamStatus status) {
  status_ = status;
  Release();
  return false;
}

StreamStatus ArchiveStream::FailOpen(StreamStatus status) {
  Fail(status);
  return status;
}

StreamStatus ArchiveStream::Stop() {
  Fail(StreamStatus::kStopped);
  return status_;
}

namespace {

// Collects exactly `size` bytes of input, across the input's pieces.
StreamStatus ReadInputBytes(PackageInput* input, const uint8_t** rest, size_t* restLength,
                            uint8_t* out, size_t size) {
  while (size > 0) {
    if (*restLength == 0) {
      if (!input->Next(rest, restLength)) return StreamStatus::kInputError;
      if (*restLength == 0) return StreamStatus::kTooShort;
    }
    size_t n = *restLength < size ? *restLength : size;
    std::memcpy(out, *rest, n);
    out += n;
    size -= n;
    *rest += n;
    *restLength -= n;
  }
  return StreamStatus::kOk;
}

}  // namespace

StreamStatus ArchiveStream::Open(PackageInput* input, const StreamOptions& options) {
  Release();
  input_ = input;
  options_ = options;
  inData_ = nullptr;
  inLength_ = 0;
  inputEnded_ = false;
  windowSize_ = readPos_ = 0;
  unpackedSize_ = 0;
  produced_ = consumed_ = failedOffset_ = 0;
  contentLeft_ = recordNumber_ = 0;
  indexPosition_ = 0;
  nameLength_ = 0;
  nameRule_ = NameRule::kOk;
  sdkResult_ = 0;

  uint8_t header[kContainerHeaderSize];
  StreamStatus read = ReadInputBytes(input, &inData_, &inLength_, header, sizeof(header));
  if (read != StreamStatus::kOk) return FailOpen(read);
  unpackedSize_ = ReadLe32(header);

  CLzmaProps props;
  if (LzmaProps_Decode(&props, header + 4, kLzmaPropsSize) != SZ_OK) {
    return FailOpen(StreamStatus::kBadProperties);
  }
  // A window of the dictionary's size is what the decoder may reach back
  // into; an archive smaller than that never wraps, so its own size will do.
  windowSize_ = props.dicSize < unpackedSize_ ? props.dicSize : unpackedSize_;
  if (windowSize_ > options_.maxWindow) return FailOpen(StreamStatus::kWindowTooLarge);

  decoder_ = static_cast<Decoder*>(std::malloc(sizeof(Decoder)));
  if (decoder_ == nullptr) return FailOpen(StreamStatus::kOutOfMemory);
  LzmaDec_Construct(&decoder_->state);
  sdkResult_ = LzmaDec_AllocateProbs(&decoder_->state, header + 4, kLzmaPropsSize, HeapSzAlloc());
  if (sdkResult_ != SZ_OK) {
    return FailOpen(sdkResult_ == SZ_ERROR_MEM ? StreamStatus::kOutOfMemory
                                               : StreamStatus::kBadProperties);
  }
  window_ = static_cast<uint8_t*>(std::malloc(windowSize_ ? windowSize_ : 1));
  if (window_ == nullptr) return FailOpen(StreamStatus::kOutOfMemory);
  decoder_->state.dic = window_;
  decoder_->state.dicBufSize = windowSize_;
  LzmaDec_Init(&decoder_->state);
  status_ = StreamStatus::kOk;
  return status_;
}

// More output into the window, at least one byte.  Called only when every
// byte of the window has been handed out and the archive is not complete.
bool ArchiveStream::Decode() {
  CLzmaDec* state = &decoder_->state;
  if (state->dicPos == windowSize_) {
    // Everything handed out: start the window over, once whoever holds
    // pieces of it is done with them.
    if (options_.windowListener != nullptr) options_.windowListener->ReleasePieces();
    state->dicPos = 0;
    readPos_ = 0;
  }
  uint64_t wanted = uint64_t{unpackedSize_} - produced_;
  if (options_.maxPiece != 0 && wanted > options_.maxPiece) wanted = options_.maxPiece;
  const size_t start = state->dicPos;
  const size_t limit = wanted < windowSize_ - start ? start + static_cast<size_t>(wanted)
                                                    : windowSize_;
  for (;;) {
    if (inLength_ == 0 && !inputEnded_) {
      if (!input_->Next(&inData_, &inLength_)) return Fail(StreamStatus::kInputError);
      inputEnded_ = inLength_ == 0;
    }
    SizeT used = inLength_;
    ELzmaStatus lzmaStatus = LZMA_STATUS_NOT_SPECIFIED;
    sdkResult_ = LzmaDec_DecodeToDic(state, limit, inData_, &used, LZMA_FINISH_ANY, &lzmaStatus);
    inData_ += used;
    inLength_ -= used;
    if (sdkResult_ != SZ_OK) return Fail(StreamStatus::kDataError);
    if (state->dicPos > start) {
      produced_ += state->dicPos - start;
      return true;
    }
    // No output: the decoder wants more input, or the stream has ended
    // (an end marker, or no input left) before the unpacked size.
    if (lzmaStatus != LZMA_STATUS_NEEDS_MORE_INPUT || inputEnded_) {
      return Fail(StreamStatus::kTruncated);
    }
  }
}

// Copies the next `size` archive bytes to `out` (record headers, names,
// stray bytes), decoding as needed.
bool ArchiveStream::Take(uint8_t* out, size_t size) {
  while (size > 0) {
    if (readPos_ == decoder_->state.dicPos && !Decode()) return false;
    size_t available = decoder_->state.dicPos - readPos_;
    size_t n = available < size ? available : size;
    std::memcpy(out, window_ + readPos_, n);
    readPos_ += n;
    consumed_ += n;
    out += n;
    size -= n;
  }
  return true;
}

bool ArchiveStream::ReadContent(const uint8_t** data, size_t* length) {
  if (status_ != StreamStatus::kOk || contentLeft_ == 0) return false;
  if (readPos_ == decoder_->state.dicPos && !Decode()) return false;
  size_t available = decoder_->state.dicPos - readPos_;
  size_t n = available < contentLeft_ ? available : contentLeft_;
  *data = window_ + readPos_;
  *length = n;
  readPos_ += n;
  consumed_ += n;
  contentLeft_ -= static_cast<uint32_t>(n);
  return true;
}

bool ArchiveStream::SkipContent() {
  const uint8_t* data;
  size_t length;
  while (ReadContent(&data, &length)) {
  }
  return status_ == StreamStatus::kOk;
}

bool ArchiveStream::CheckAgainstIndex(const StreamRecord& record) {
  IndexEntry entry;
  if (!options_.index->Next(&indexPosition_, &entry) || entry.nameLength != record.nameLength ||
      entry.dataLength != record.dataLength ||
      std::memcmp(entry.name, record.name, record.nameLength) != 0) {
    failedOffset_ = record.offset;
    return Fail(StreamStatus::kIndexMismatch);
  }
  return true;
}

// The end of the archive: fewer than 9 bytes left.  They are decoded all
// the same, so a stream that cannot produce the unpacked size is refused.
bool ArchiveStream::Finish(uint64_t left) {
  IndexEntry entry;
  if (options_.index != nullptr && options_.index->Next(&indexPosition_, &entry)) {
    failedOffset_ = consumed_;
    return Fail(StreamStatus::kIndexMismatch);
  }
  uint8_t stray[kRecordHeaderSize];
  if (!Take(stray, static_cast<size_t>(left))) return false;
  status_ = left ? StreamStatus::kEndStrayBytes : StreamStatus::kEnd;
  Release();
  return false;
}

bool ArchiveStream::RefuseName(const StreamRecord& record, NameRule rule) {
  failedOffset_ = record.offset;
  nameRule_ = rule;
  return Fail(StreamStatus::kBadName);
}

bool ArchiveStream::NextRecord(StreamRecord* record) {
  if (status_ != StreamStatus::kOk) return false;
  if (contentLeft_ > 0 && !SkipContent()) return false;
  const uint64_t left = uint64_t{unpackedSize_} - consumed_;
  if (left <= kRecordHeaderSize) return Finish(left);

  record->offset = consumed_;
  nameLength_ = 0;
  uint8_t header[kRecordHeaderSize];
  if (!Take(header, sizeof(header))) return false;
  record->nameLength = ReadLe16(header);
  record->reserved = ReadLe16(header + 2);
  record->dataLength = ReadLe32(header + 4);
  record->number = recordNumber_;
  record->name = name_;
  // Checked against what is left, never by adding: no sum can wrap.
  const uint64_t rest = left - kRecordHeaderSize;
  if (record->nameLength > rest || record->dataLength > rest - record->nameLength) {
    failedOffset_ = record->offset;
    return Fail(StreamStatus::kOverrun);
  }
  if (record->nameLength > sizeof(name_)) return RefuseName(*record, NameRule::kTooManyBytes);
  if (!Take(reinterpret_cast<uint8_t*>(name_), record->nameLength)) return false;
  nameLength_ = record->nameLength;
  NameRule rule = CheckArchiveName(name_, nameLength_, NameRules());
  if (rule != NameRule::kOk) return RefuseName(*record, rule);
  if (options_.index != nullptr && !CheckAgainstIndex(*record)) return false;
  contentLeft_ = record->dataLength;
  ++recordNumber_;
  return true;
}

StreamStatus StreamPackage(PackageInput* input, const StreamOptions& options, RecordSink* sink,
                           ArchiveStream* stream) {
  ArchiveStream local;
  if (stream == nullptr) stream = &local;
  if (stream->Open(input, options) != StreamStatus::kOk) return stream->status();
  StreamRecord record;
  while (stream->NextRecord(&record)) {
    if (!sink->BeginRecord(record)) return stream->Stop();
    const uint8_t* data;
    size_t length;
    while (stream->ReadContent(&data, &length)) {
      if (!sink->Content(data, length)) return stream->Stop();
    }
    if (stream->failed()) break;
    if (!sink->EndRecord()) return stream->Stop();
  }
  return stream->status();
}

const char* StreamStatusText(StreamStatus status) {
  switch (status) {
    case StreamStatus::kOk: return "records still to come";
    case StreamStatus::kEnd: return "clean end";
    case StreamStatus::kEndStrayBytes: return "stray bytes after the last record ignored";
    case StreamStatus::kNotOpen: return "not open";
    case StreamStatus::kTooShort: return "shorter than the 9-byte package header";
    case StreamStatus::kBadProperties: return "unsupported LZMA properties";
    case StreamStatus::kWindowTooLarge: return "LZMA dictionary larger than the installer takes";
    case StreamStatus::kOutOfMemory: return "not enough memory for the decoder";
    case StreamStatus::kDataError: return "corrupt LZMA data";
    case StreamStatus::kTruncated: return "LZMA stream ends before the declared unpacked size";
    case StreamStatus::kInputError: return "the package could not be read";
    case StreamStatus::kOverrun: return "a record runs past the end of the archive";
    case StreamStatus::kBadName: return "a record's name could leave the install directory";
    case StreamStatus::kIndexMismatch: return "the archive's records differ from the index";
    case StreamStatus::kStopped: return "stopped by the reader";
  }
  return "unknown stream status";
}

}  // namespace nuvra
