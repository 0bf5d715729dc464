// nuvra-pack pack DIR -o FILE: one record per file, grouped by file type
// (RecordOrder.h), compressed into a container, and its index beside it.
// No time stamp or other varying byte goes in, so the same payload always
// gives the same package.  The archive is streamed from the files into the
// encoder and the container out to the file: memory is the encoder's,
// whatever the payload's size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/package/ByteOrder.h"
#include "engine/package/Crc32.h"
#include "engine/package/NameRules.h"
#include "engine/package/PackageWriter.h"
#include "tools/nuvra-pack/Commands.h"
#include "tools/nuvra-pack/FileIo.h"
#include "tools/nuvra-pack/PathUtil.h"
#include "tools/nuvra-pack/ProgressLine.h"
#include "tools/nuvra-pack/RecordOrder.h"
#include "tools/nuvra-pack/ToolResult.h"

namespace nuvra::pack {
namespace {

bool ShowCompressing(uint64_t done, uint64_t total, void* context) {
  static_cast<ProgressLine*>(context)->Show("compressing", done, total);
  return true;
}

// A package written inside the payload folder would be packed by the next
// run.
bool InsidePayload(const std::string& output, const PackArgs& args) {
  std::string outputFolder = RealPath(ParentFolder(output));
  std::string payload = RealPath(args.dir);
  return !outputFolder.empty() && !payload.empty() && IsInsideFolder(outputFolder, payload);
}

// Whether `path` can be written, asked before any work: its folder exists
// and takes a new file, and the name is no folder.
bool CanWrite(const std::string& path, std::string* problem) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    *problem = "is a folder";
    return false;
  }
  const std::string probe = path + ".partial";
  UniqueFd fd(open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.valid()) {
    *problem = "cannot be written (" + ErrnoText() + ")";
    return false;
  }
  unlink(probe.c_str());
  return true;
}

// The archive, made as the encoder asks for it: each file's record header,
// name and content in turn, one file open at a time.  A file that is not
// the size the scan saw any more fails the packing.
class ArchiveSource {
 public:
  explicit ArchiveSource(const std::vector<PayloadFile>& files) : files_(files) {}

  static bool Read(uint8_t* buffer, size_t capacity, size_t* got, void* context) {
    return static_cast<ArchiveSource*>(context)->Fill(buffer, capacity, got);
  }

  uint64_t Length() const {
    uint64_t length = 0;
    for (const PayloadFile& file : files_) length += kRecordHeaderSize + file.name.size() + file.size;
    return length;
  }
  // The file and the problem of a failed read.
  const std::string& failedPath() const { return failedPath_; }
  const std::string& problem() const { return problem_; }

 private:
  bool Fill(uint8_t* buffer, size_t capacity, size_t* got) {
    *got = 0;
    while (*got < capacity && next_ <= files_.size()) {
      if (pending_.size() > pendingAt_) {
        size_t n = std::min(capacity - *got, pending_.size() - pendingAt_);
        std::memcpy(buffer + *got, pending_.data() + pendingAt_, n);
        pendingAt_ += n;
        *got += n;
      } else if (contentLeft_ > 0) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(capacity - *got, contentLeft_));
        ssize_t n = read(fd_.get(), buffer + *got, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Problem(n < 0 ? "cannot read: " + ErrnoText() : "shrank while packing");
        contentLeft_ -= static_cast<uint64_t>(n);
        *got += static_cast<size_t>(n);
      } else if (!NextFile()) {
        return false;
      }
    }
    return true;
  }

  // Closes the file just read (which must end where the scan said) and
  // opens the next, its record header and name waiting in `pending_`.
  bool NextFile() {
    if (fd_.valid()) {
      uint8_t extra;
      ssize_t n;
      do n = read(fd_.get(), &extra, 1); while (n < 0 && errno == EINTR);
      if (n != 0) return Problem("grew while packing");
      fd_ = UniqueFd();
    }
    if (next_ == files_.size()) {
      ++next_;  // the end: nothing more to give
      return true;
    }
    const PayloadFile& file = files_[next_++];
    fd_ = UniqueFd(open(file.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd_.valid()) return Problem("cannot read: " + ErrnoText());
    pending_.assign(kRecordHeaderSize, 0);
    WriteLe16(pending_.data(), static_cast<uint16_t>(file.name.size()));
    WriteLe16(pending_.data() + 2, kRecordReserved);
    WriteLe32(pending_.data() + 4, static_cast<uint32_t>(file.size));
    pending_.insert(pending_.end(), file.name.begin(), file.name.end());
    pendingAt_ = 0;
    contentLeft_ = file.size;
    return true;
  }

  bool Problem(const std::string& problem) {
    failedPath_ = files_[next_ - 1].path;
    problem_ = problem;
    return false;
  }

  const std::vector<PayloadFile>& files_;
  size_t next_ = 0;
  UniqueFd fd_;
  std::vector<uint8_t> pending_;
  size_t pendingAt_ = 0;
  uint64_t contentLeft_ = 0;
  std::string failedPath_;
  std::string problem_;
};

// The container as it comes out of the encoder, written to FILE.partial
// with its size and CRC-32.
class ContainerFile {
 public:
  explicit ContainerFile(const std::string& output)
      : partial_(output + ".partial"),
        fd_(open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}
  ~ContainerFile() {
    if (!kept_) unlink(partial_.c_str());
  }

  static bool Write(const uint8_t* data, size_t length, void* context) {
    auto* file = static_cast<ContainerFile*>(context);
    file->crc_ = Crc32Update(file->crc_, data, length);
    file->size_ += length;
    return WriteAll(file->fd_.get(), data, length);
  }

  bool valid() const { return fd_.valid(); }
  uint64_t size() const { return size_; }
  uint32_t crc() const { return Crc32Final(crc_); }
  const std::string& partial() const { return partial_; }

  // Flushes the file and gives it the output's name.
  bool KeepAs(const std::string& output) {
    if (fsync(fd_.get()) != 0) return false;
    fd_ = UniqueFd();
    if (rename(partial_.c_str(), output.c_str()) != 0) return false;
    kept_ = true;
    return true;
  }

 private:
  std::string partial_;
  UniqueFd fd_;
  uint32_t crc_ = kCrc32Initial;
  uint64_t size_ = 0;
  bool kept_ = false;
};

}  // namespace

int RunPack(const PackArgs& args) {
  const std::string indexPath = args.index.empty() ? DefaultIndexPath(args.output) : args.index;
  for (const std::string& output : {args.output, indexPath}) {
    if (InsidePayload(output, args)) {
      return Fail(output, "lies inside the payload folder " + args.dir +
                              "; the next pack would include it");
    }
    std::string problem;
    if (!CanWrite(output, &problem)) return Fail(output, problem);
  }
  std::vector<PayloadFile> files;
  if (!ScanPayload(args.dir, args.scan, &files)) return kExitBadInput;
  SortForCompression(&files);

  ProgressLine progress(args.progressLines);
  ArchiveSource source(files);
  ContainerFile container(args.output);
  if (!container.valid()) return Fail(container.partial(), "cannot be written: " + ErrnoText());
  const uint64_t length = source.Length();
  if (length > kMaxArchiveBytes) {
    return Fail(args.dir, "the archive would reach 4 GiB (the package holds less)");
  }
  EncodeOptions options;
  options.progress = ShowCompressing;
  options.progressContext = &progress;
  EncodeStreams streams = {length, ArchiveSource::Read, &source, ContainerFile::Write, &container};
  EncodeResult encoded = EncodeContainerStream(streams, options);
  if (encoded.status == EncodeStatus::Ok) progress.Show("compressing", length, length);
  progress.Finish();
  if (!source.problem().empty()) return Fail(source.failedPath(), source.problem());
  if (encoded.status != EncodeStatus::Ok) {
    const bool writing = encoded.status == EncodeStatus::WriteFailed;
    return Fail(writing ? container.partial() : args.dir,
                writing ? "cannot write: " + ErrnoText() : EncodeStatusText(encoded.status));
  }
  if (container.size() > kMaxPackageBytes) {
    return Fail(args.dir, "packs into " + std::to_string(container.size()) +
                              " bytes; the installer carries at most 1 GiB");
  }
  IndexBuilder builder;
  for (const PayloadFile& file : files) {
    builder.Add(file.name.data(), static_cast<uint16_t>(file.name.size()),
                static_cast<uint32_t>(file.size));
  }
  std::vector<uint8_t> index;
  if (!builder.Finish(container.size(), container.crc(), length, args.scan.codePage.number(),
                      &index)) {
    return Fail(args.dir, "cannot index the archive");
  }
  if (!container.KeepAs(args.output)) return Fail(args.output, "cannot write: " + ErrnoText());
  std::string error;
  if (!WriteFileReplacing(indexPath, index, &error)) return Fail(indexPath, error);
  std::printf("%s: %zu files, %llu bytes packed into %llu", args.output.c_str(), files.size(),
              static_cast<unsigned long long>(length),
              static_cast<unsigned long long>(container.size()));
  if (args.scan.codePage.number() != 0) {
    std::printf(", names in code page %u", static_cast<unsigned>(args.scan.codePage.number()));
  }
  std::printf("\n");
  return kExitOk;
}

}  // namespace nuvra::pack
