// Decoding the package copy in pieces and writing each archived file below
// the install directory as its record comes out of the decoder.  Memory
// stays at the decoder's window and one read buffer, whatever the size of
// the package.  This thread decodes; the files are made and written on a
// thread of their own (FileWriterThread.h) straight from the window.
#include <memory>
#include <new>

#include "engine/step0/Extraction.h"
#include "engine/step0/FileWriterThread.h"
#include "engine/package/PackageStream.h"

namespace {

constexpr DWORD kReadPieceBytes = 256 * 1024;

// The package copy, read in pieces.
class FileInput : public nuvra::PackageInput {
 public:
  explicit FileInput(HANDLE file) : file_(file), buffer_(new (std::nothrow) uint8_t[kReadPieceBytes]) {}
  bool Next(const uint8_t** data, size_t* length) override {
    DWORD read = 0;
    if (!buffer_ || !ReadFile(file_, buffer_.get(), kReadPieceBytes, &read, nullptr)) {
      error_ = buffer_ ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
      return false;
    }
    *data = buffer_.get();
    *length = read;
    return true;
  }
  DWORD error() const { return error_; }

 private:

  HANDLE file_;
  std::unique_ptr<uint8_t[]> buffer_;
  DWORD error_ = ERROR_SUCCESS;
};

// Hands each record to the writer thread: its file, its content pieces
// (pointers into the decoder's window) and its end.
class InstalledFileSink : public nuvra::RecordSink {
 public:
  explicit InstalledFileSink(FileWriterThread* writer) : writer_(writer) {}

  bool BeginRecord(const nuvra::StreamRecord& record) override {
    return writer_->BeginFile(record.number);
  }
  bool Content(const uint8_t* data, size_t length) override {
    return writer_->Write(data, length);
  }
  bool EndRecord() override { return writer_->EndFile(); }

 private:
  FileWriterThread* writer_;
};

// The decoder's window waits for the writer before it starts over or is
// freed.
class WriterDrain : public nuvra::WindowListener {
 public:
  explicit WriterDrain(FileWriterThread* writer) : writer_(writer) {}
  void ReleasePieces() override { writer_->WaitForAll(); }

 private:
  FileWriterThread* writer_;
};

}  // namespace

bool UnpackPackage(const std::wstring& packagePath, const std::wstring& dir,
                   const nuvra::PackageIndex& index, const InstallPlan& plan) {
  ScopedFile package(CreateFileW(packagePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!package) return false;
  FileInput input(package.Get());
  FileWriterThread writer(dir, plan.recordNames);
  InstalledFileSink sink(&writer);
  WriterDrain drain(&writer);
  nuvra::StreamOptions options;
  options.index = &index;
  options.windowListener = &drain;
  const nuvra::StreamStatus status = nuvra::StreamPackage(&input, options, &sink);
  // The stream has released its window: every step handed over is done.
  const bool written = writer.Finish();
  if (nuvra::StreamSucceeded(status)) return written;
  switch (status) {
    case nuvra::StreamStatus::kStopped: SetLastError(writer.error()); break;
    case nuvra::StreamStatus::kInputError: SetLastError(input.error()); break;
    case nuvra::StreamStatus::kOutOfMemory:
    case nuvra::StreamStatus::kWindowTooLarge: SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
    default: SetLastError(ERROR_INVALID_DATA); break;
  }
  return false;
}
