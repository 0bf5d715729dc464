// nuvra-pack unpack FILE DIR: writes every record below DIR with the
// installer's name rules.  The package is checked whole first (a full
// pass of the streaming decoder), so a damaged or refused package writes
// nothing; then a second pass writes each file as its record comes out.
// Every folder on a file's way is opened without following links, so
// nothing lands outside DIR.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tools/nuvra-pack/Commands.h"
#include "tools/nuvra-pack/FileIo.h"
#include "tools/nuvra-pack/PathUtil.h"
#include "tools/nuvra-pack/ToolResult.h"

namespace nuvra::pack {
namespace {

// Opens (creating it when missing) the folder `name` inside `parent`;
// a link in its place is an error, never followed.
UniqueFd OpenChildFolder(int parent, const std::string& name) {
  if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return UniqueFd();
  return UniqueFd(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Replaces the file `name` inside `parent`.  Whatever held the name before
// (a file, a hard link to a file elsewhere, a link) is removed first and
// the file created afresh, so no old link is written through.
UniqueFd CreateChildFile(int parent, const std::string& name) {
  if (unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT) return UniqueFd();
  return UniqueFd(openat(parent, name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
}

class WritingSink : public RecordSink {
 public:
  WritingSink(int rootFd, const std::string& dir) : rootFd_(rootFd), dir_(dir) {}

  bool BeginRecord(const StreamRecord& record) override {
    name_.assign(record.name, record.nameLength);
    UniqueFd folder;
    int parent = rootFd_;
    size_t start = 0;
    for (size_t cut = name_.find_first_of("\\/"); cut != std::string::npos;
         start = cut + 1, cut = name_.find_first_of("\\/", start)) {
      folder = OpenChildFolder(parent, name_.substr(start, cut - start));
      if (!folder.valid()) {
        return Problem("cannot create or open folder " + name_.substr(0, cut));
      }
      parent = folder.get();
    }
    file_ = CreateChildFile(parent, name_.substr(start));
    return file_.valid() || Problem("cannot write " + name_);
  }

  bool Content(const uint8_t* data, size_t length) override {
    return WriteAll(file_.get(), data, length) || Problem("cannot write " + name_);
  }

  bool EndRecord() override {
    file_ = UniqueFd();
    return true;
  }

 private:
  bool Problem(const std::string& what) {
    ReportProblem(dir_, what + ": " + ErrnoText());
    return false;
  }

  int rootFd_;
  std::string dir_;
  std::string name_;
  UniqueFd file_;
};

}  // namespace

int RunUnpack(const ReadArgs& args, const std::string& dir) {
  PackageSummary summary;
  if (StreamPackageFile(args, nullptr, &summary) != kExitOk) {
    ReportNote(args.file + ": nothing written");
    return kExitBadInput;
  }
  if (!MakeFolders(dir)) return Fail(dir, "cannot create folder: " + ErrnoText());
  UniqueFd rootFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!rootFd.valid()) return Fail(dir, "cannot open folder: " + ErrnoText());

  WritingSink writer(rootFd.get(), dir);
  return StreamPackageFile(args, &writer, &summary);
}

}  // namespace nuvra::pack
