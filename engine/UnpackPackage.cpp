// Decoding the package copy in pieces and writing each archived file below
// the install directory as its record comes out of the decoder.  Memory
// stays at the decoder's window and one read buffer, whatever the size of
// the package.  One thread decodes and writes: a second thread that
// writes while this one decodes (handing over 1 MiB buffers) was measured
// under Wine on a two-core machine, busy or quiet, and was no faster,
// since creating and closing files waits on the Wine server either way;
// it only cost 4 MiB more.
#include <memory>
#include <new>

#include "engine/Extraction.h"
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

// Writes each record as a new file: its folders first (never through a
// link below the install directory), whatever has its name moved out of
// the way, then the content piece by piece.
class InstalledFileSink : public nuvra::RecordSink {
 public:
  explicit InstalledFileSink(const std::wstring& dir) : dir_(dir) {}

  bool BeginRecord(const nuvra::StreamRecord& record) override {
    wchar_t name[kPathBufferChars];
    const int chars = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS,
                                          record.name, record.nameLength, name,
                                          static_cast<int>(kPathBufferChars - 1));
    if (chars <= 0) return Fail(ERROR_INVALID_DATA);
    const std::wstring path = dir_ + std::wstring(name, chars);
    if (!FitsPathBuffer(path)) return Fail(ERROR_FILENAME_EXCED_RANGE);
    // Records come folder by folder: a folder made (and checked) for the
    // previous file needs no second look.
    const std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
    if (folder != lastFolder_) {
      if (!CreateDirectoryPath(path, dir_)) return Fail(GetLastError());
      lastFolder_ = folder;
    }
    // A new file: never a write into a file that a hard link shares or
    // that another process is about to delete.  Whatever has the name is
    // moved out of the way first (a fresh installation finds nothing).
    if (!CreateNewFile(path) && (!FreeFileName(path) || !CreateNewFile(path)))
      return Fail(GetLastError());
    return true;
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
  bool CreateNewFile(const std::wstring& path) {
    file_.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    return file_.Valid();
  }

  const std::wstring& dir_;
  std::wstring lastFolder_;
  ScopedFile file_;
  DWORD error_ = ERROR_SUCCESS;
};

}  // namespace

bool UnpackPackage(const std::wstring& packagePath, const std::wstring& dir,
                   const nuvra::PackageIndex& index) {
  ScopedFile package(CreateFileW(packagePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!package) return false;
  FileInput input(package.Get());
  InstalledFileSink sink(dir);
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
