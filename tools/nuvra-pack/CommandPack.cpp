// nuvra-pack pack DIR -o FILE: one record per file, grouped by file type
// (RecordOrder.h), compressed into a container, and its index beside it.  No time stamp or other varying byte goes
// in, so the same payload always gives the same package.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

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

int ReadArchive(const std::vector<PayloadFile>& files, ProgressLine* progress,
                ArchiveWriter* writer) {
  uint64_t total = 0, done = 0;
  for (const PayloadFile& file : files) total += file.size;
  std::vector<uint8_t> content;
  for (const PayloadFile& file : files) {
    std::string error;
    content.clear();
    if (!ReadWholeFile(file.path, &content, &error)) return Fail(file.path, error);
    if (!writer->AddRecord(file.name.data(), file.name.size(), content.data(), content.size())) {
      return Fail(file.path, "the archive would reach 4 GiB (the package holds less)");
    }
    done += file.size;
    progress->Show("reading", done, total);
  }
  return kExitOk;
}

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
  ArchiveWriter writer;
  if (int code = ReadArchive(files, &progress, &writer)) return code;

  EncodeOptions options;
  options.progress = ShowCompressing;
  options.progressContext = &progress;
  std::vector<uint8_t> container;
  EncodeResult encoded =
      EncodeContainer(writer.bytes().data(), writer.bytes().size(), options, &container);
  if (encoded.status == EncodeStatus::Ok) {
    progress.Show("compressing", writer.bytes().size(), writer.bytes().size());
  }
  progress.Finish();
  if (encoded.status != EncodeStatus::Ok) return Fail(args.dir, EncodeStatusText(encoded.status));

  if (container.size() > kMaxPackageBytes) {
    return Fail(args.dir, "packs into " + std::to_string(container.size()) +
                              " bytes; the installer carries at most 1 GiB");
  }
  std::vector<uint8_t> index;
  if (!BuildPackageIndex(container, writer.bytes().data(), writer.bytes().size(), &index,
                         args.scan.codePage.number())) {
    return Fail(args.dir, "cannot index the archive");
  }
  std::string error;
  if (!WriteFileReplacing(args.output, container, &error)) return Fail(args.output, error);
  if (!WriteFileReplacing(indexPath, index, &error)) return Fail(indexPath, error);
  std::printf("%s: %zu files, %zu bytes packed into %zu", args.output.c_str(), files.size(),
              writer.bytes().size(), container.size());
  if (args.scan.codePage.number() != 0) {
    std::printf(", names in code page %u", static_cast<unsigned>(args.scan.codePage.number()));
  }
  std::printf("\n");
  return kExitOk;
}

}  // namespace nuvra::pack
