// Decoding the package copy in pieces and writing each archived file below
// the install directory as its record comes out of the decoder.  Memory
// stays at the decoder's window and one read buffer, whatever the size of
// the package.  This thread decodes and writes; the files are created
// ahead of it on a thread of their own (NewFileQueue.h).  Handing the
// writing itself to a second thread (in 1 MiB buffers) was measured under
// Wine as no faster and 4 MiB larger: it is creating a file that waits,
// not writing it.
#include <memory>
#include <new>

#include "engine/Extraction.h"
#include "engine/NewFileQueue.h"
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

// Writes each record into the next new file of the queue, piece by piece.
class InstalledFileSink : public nuvra::RecordSink {
 public:
  explicit InstalledFileSink(NewFileQueue* files) : files_(files) {}

  bool BeginRecord(const nuvra::StreamRecord&) override {
    return files_->Take(&file_) ? true : Fail(GetLastError());
  }

  bool Content(const uint8_t* data, size_t length) override {
    DWORD written = 0;
    if (!WriteFile(file_.Get(), data, static_cast<DWORD>(length), &written, nullptr))
      return Fail(GetLastError());
    return written == length ? true : Fail(ERROR_DISK_FULL);
  }

  bool EndRecord() override {
    file_.Reset();
    return true;
  }

  DWORD error() const { return error_; }

 private:
  bool Fail(DWORD error) {
    error_ = error;
    return false;
  }

  NewFileQueue* files_;
  ScopedFile file_;
  DWORD error_ = ERROR_SUCCESS;
};

}  // namespace

bool UnpackPackage(const std::wstring& packagePath, const std::wstring& dir,
                   const nuvra::PackageIndex& index, const InstallPlan& plan) {
  ScopedFile package(CreateFileW(packagePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!package) return false;
  FileInput input(package.Get());
  // Ahead only when no name repeats: a repeated name's file is created
  // after the earlier one was written and closed.
  NewFileQueue files(dir, plan.recordNames, plan.newFiles.size() == plan.recordNames.size());
  InstalledFileSink sink(&files);
  nuvra::StreamOptions options;
  options.index = &index;
  const nuvra::StreamStatus status = nuvra::StreamPackage(&input, options, &sink);
  if (nuvra::StreamSucceeded(status)) return true;
  switch (status) {
    case nuvra::StreamStatus::kStopped: SetLastError(sink.error()); break;
    case nuvra::StreamStatus::kInputError: SetLastError(input.error()); break;
    case nuvra::StreamStatus::kOutOfMemory:
    case nuvra::StreamStatus::kWindowTooLarge: SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
    default: SetLastError(ERROR_INVALID_DATA); break;
  }
  return false;
}
