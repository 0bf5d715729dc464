#include "tools/nuvra-pack/PackageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "engine/package/Crc32.h"
#include "engine/package/NameRules.h"
#include "engine/package/PackageIndex.h"
#include "tools/nuvra-pack/CodePage.h"
#include "tools/nuvra-pack/FileIo.h"
#include "tools/nuvra-pack/PayloadScan.h"
#include "tools/nuvra-pack/ToolResult.h"

namespace nuvra::pack {
namespace {

// The package file in pieces of 256 KiB, with the size and (when asked
// for) the CRC-32 of what was handed out.
class FileInput : public PackageInput {
 public:
  FileInput(int fd, bool withCrc) : fd_(fd), withCrc_(withCrc), buffer_(256 * 1024) {}

  bool Next(const uint8_t** data, size_t* length) override {
    ssize_t n;
    do {
      n = read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    if (withCrc_) crc_ = Crc32Update(crc_, buffer_.data(), static_cast<size_t>(n));
    size_ += static_cast<uint64_t>(n);
    *data = buffer_.data();
    *length = static_cast<size_t>(n);
    return true;
  }

  // Reads what the decoder did not need, so size and CRC cover the file.
  bool Drain() {
    const uint8_t* data;
    size_t length;
    do {
      if (!Next(&data, &length)) return false;
    } while (length > 0);
    return true;
  }

  uint32_t crc() const { return Crc32Final(crc_); }
  uint64_t size() const { return size_; }

 private:
  int fd_;
  bool withCrc_;
  std::vector<uint8_t> buffer_;
  uint32_t crc_ = kCrc32Initial;
  uint64_t size_ = 0;
};

// Puts every record through the name rules and its code page before the
// inner sink sees it (with the name in UTF-8), and notes the programs the
// installer needs.
class CheckingSink : public RecordSink {
 public:
  CheckingSink(const CodePage& codePage, size_t dirChars, RecordSink* inner)
      : codePage_(codePage), check_(codePage.Rules(dirChars)), inner_(inner) {}

  bool BeginRecord(const StreamRecord& record) override {
    if (check_.Add(record.name, record.nameLength, record.dataLength) != NameRule::kOk) return false;
    std::string name(record.name, record.nameLength);
    if (!codePage_.ToUtf8(record.name, record.nameLength, &utf8_)) {
      undecodable_ = name;
      return false;
    }
    for (size_t i = 0; i < 3; ++i) found_[i] = found_[i] || name == kRequiredPrograms[i];
    StreamRecord shown = record;
    shown.name = utf8_.data();
    shown.nameLength = static_cast<uint16_t>(utf8_.size());
    return inner_ == nullptr || inner_->BeginRecord(shown);
  }
  bool Content(const uint8_t* data, size_t length) override {
    return inner_ == nullptr || inner_->Content(data, length);
  }
  bool EndRecord() override { return inner_ == nullptr || inner_->EndRecord(); }

  NameSetCheck& check() { return check_; }
  bool found(size_t i) const { return found_[i]; }
  // A name that is no text in the code page; empty while none was met.
  const std::string& undecodable() const { return undecodable_; }

 private:
  const CodePage& codePage_;
  NameSetCheck check_;
  std::string utf8_;
  std::string undecodable_;
  RecordSink* inner_;
  bool found_[3] = {false, false, false};
};

bool LoadIndex(const std::string& file, std::vector<uint8_t>* bytes, PackageIndex* index) {
  std::string error;
  if (!ReadWholeFile(file, bytes, &error)) {
    ReportProblem(file, error);
    return false;
  }
  IndexStatus status = ParsePackageIndex(bytes->data(), bytes->size(), index);
  if (status != IndexStatus::kOk) {
    ReportProblem(file, IndexStatusText(status));
    return false;
  }
  return true;
}

std::string UndecodableName(const std::string& name, const CodePage& codePage) {
  std::string text = "\"" + name + "\": ";
  if (codePage.number() == 0) {
    return text + "a non-ASCII name and no code page recorded: the installing machine's code "
                  "page would decide what it becomes (pack with --codepage N; verify with "
                  "--index)";
  }
  return text + "not a name in code page " + std::to_string(codePage.number()) +
         ", which the index records";
}

// The code page the index records; none without an index.
bool IndexCodePage(const std::string& file, const PackageIndex* index, CodePage* codePage) {
  if (index == nullptr || index->codePage() == 0) return true;
  const CodePageInfo* info = FindCodePage(index->codePage());
  if (info == nullptr) {
    ReportProblem(file, "records code page " + std::to_string(index->codePage()) +
                            ", which nuvra-pack does not know (" + KnownCodePages() + ")");
    return false;
  }
  *codePage = CodePage(info);
  return true;
}

std::string Offset(uint64_t offset) { return " (record at offset " + std::to_string(offset) + ")"; }

int StreamProblem(const std::string& file, const ArchiveStream& stream) {
  StreamStatus status = stream.status();
  std::string text = StreamStatusText(status);
  switch (status) {
    case StreamStatus::kTruncated:
    case StreamStatus::kDataError:
      text += " (produced " + std::to_string(stream.produced()) + " of " +
              std::to_string(stream.unpackedSize()) + " bytes)";
      break;
    case StreamStatus::kWindowTooLarge:
      text += " (a window of " + std::to_string(stream.windowSize()) + " bytes)";
      break;
    case StreamStatus::kBadName: {
      // The same words as the name check's: the record and the rule.
      text = "\"" + std::string(stream.lastName(), stream.lastNameLength()) + "\": " +
             NameRuleText(stream.refusedNameRule()) + Offset(stream.failedOffset());
      break;
    }
    case StreamStatus::kOverrun:
    case StreamStatus::kIndexMismatch:
      text += Offset(stream.failedOffset());
      break;
    default:
      break;
  }
  return Fail(file, text);
}

}  // namespace

int StreamPackageFile(const ReadArgs& args, RecordSink* sink, PackageSummary* summary) {
  std::vector<uint8_t> indexBytes;
  PackageIndex index;
  if (!args.index.empty() && !LoadIndex(args.index, &indexBytes, &index)) return kExitBadInput;
  CodePage codePage;
  if (!IndexCodePage(args.index, args.index.empty() ? nullptr : &index, &codePage)) {
    return kExitBadInput;
  }

  UniqueFd fd(open(args.file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return Fail(args.file, "cannot read: " + ErrnoText());
  CheckingSink checking(codePage, args.dirChars, sink);
  FileInput input(fd.get(), !args.index.empty());
  StreamOptions options;
  if (!args.index.empty()) options.index = &index;
  ArchiveStream stream;
  StreamStatus end = StreamPackage(&input, options, &checking, &stream);
  summary->records = checking.check().records();
  summary->unpackedSize = stream.unpackedSize();
  summary->end = end;

  if (checking.check().refusal() != NameRule::kOk) {
    return Fail(args.file, DescribeRefusal(checking.check()));
  }
  if (!checking.undecodable().empty()) {
    return Fail(args.file, UndecodableName(checking.undecodable(), codePage));
  }
  if (end == StreamStatus::kStopped) return kExitBadInput;  // the sink reported it
  if (!StreamSucceeded(end)) return StreamProblem(args.file, stream);
  if (checking.check().Finish() != NameRule::kOk) {
    return Fail(args.file, DescribeRefusal(checking.check()));
  }
  if (!input.Drain()) return Fail(args.file, "cannot read: " + ErrnoText());
  summary->fileSize = input.size();
  if (input.size() > kMaxPackageBytes) {
    return Fail(args.file, "package of " + std::to_string(input.size()) +
                               " bytes; the installer carries at most 1 GiB");
  }
  if (!args.index.empty() &&
      (input.size() != index.packageSize() || input.crc() != index.packageCrc())) {
    return Fail(args.file, std::string(IndexStatusText(IndexStatus::kPackageMismatch)) + " " +
                               args.index);
  }
  if (checking.check().records() == 0) {
    return Fail(args.file, "holds no files: the installer would install nothing");
  }
  if (end == StreamStatus::kEndStrayBytes) ReportNote(args.file + ": " + StreamStatusText(end));
  if (args.requirePrograms) {
    for (size_t i = 0; i < 3; ++i) {
      if (!checking.found(i)) {
        return Fail(args.file, std::string("no ") + kRequiredPrograms[i] +
                                   " at the top level (the installer needs it)");
      }
    }
  }
  return kExitOk;
}

}  // namespace nuvra::pack
