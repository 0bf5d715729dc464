// Decoding the package copy in pieces and writing each archived file below
// the install directory as its record comes out of the decoder.  Memory
// stays at the decoder's window and one read buffer, whatever the size of
// the package.
#include <memory>
#include <new>

#include "engine/Extraction.h"
#include "engine/FileWriterThread.h"
#include "engine/PathRules.h"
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

// Hands each record to the writer thread: its path, then its content in
// the pieces the decoder produces.
class InstalledFileSink : public nuvra::RecordSink {
 public:
  InstalledFileSink(const std::wstring& dir, FileWriterThread* writer) : dir_(dir), writer_(writer) {}

  bool BeginRecord(const nuvra::StreamRecord& record) override {
    wchar_t name[kPathBufferChars];
    const int chars = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS,
                                          record.name, record.nameLength, name,
                                          static_cast<int>(kPathBufferChars - 1));
    if (chars <= 0) return Fail(ERROR_INVALID_DATA);
    const std::wstring path = dir_ + std::wstring(name, chars);
    if (!FitsPathBuffer(path)) return Fail(ERROR_FILENAME_EXCED_RANGE);
    return writer_->BeginFile(path);
  }
  bool Content(const uint8_t* data, size_t length) override { return writer_->Write(data, length); }
  bool EndRecord() override { return writer_->EndFile(); }

  DWORD error() const { return error_; }

 private:
  bool Fail(DWORD error) {
    error_ = error;
    return false;
  }

  const std::wstring& dir_;
  FileWriterThread* writer_;
  DWORD error_ = ERROR_SUCCESS;
};

}  // namespace

bool UnpackPackage(const std::wstring& packagePath, const std::wstring& dir,
                   const nuvra::PackageIndex& index) {
  ScopedFile package(CreateFileW(packagePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!package) return false;
  FileWriterThread writer(dir);
  if (!writer.Start()) return writer.Finish();
  FileInput input(package.Get());
  InstalledFileSink sink(dir, &writer);
  nuvra::StreamOptions options;
  options.index = &index;
  const nuvra::StreamStatus status = nuvra::StreamPackage(&input, options, &sink);
  // Every queued write is done (or failed) before the result is known.
  const bool written = writer.Finish();
  if (nuvra::StreamSucceeded(status)) return written;
  switch (status) {
    case nuvra::StreamStatus::kStopped:
      if (sink.error() != ERROR_SUCCESS) SetLastError(sink.error());
      break;
    case nuvra::StreamStatus::kInputError: SetLastError(input.error()); break;
    case nuvra::StreamStatus::kOutOfMemory:
    case nuvra::StreamStatus::kWindowTooLarge: SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
    default: SetLastError(ERROR_INVALID_DATA); break;
  }
  return false;
}
