#include "tools/nuvra-pack/PayloadScan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "engine/package/NameRules.h"
#include "engine/package/Package.h"
#include "tools/nuvra-pack/PackageFile.h"
#include "tools/nuvra-pack/PathUtil.h"
#include "tools/nuvra-pack/ToolResult.h"

namespace nuvra::pack {

const char* const kRequiredPrograms[3] = {"NuvraBrowser.exe", "NuvraUninstall.exe",
                                          "NuvraCtrl.exe"};

namespace {

constexpr uint64_t kFourGiB = uint64_t{1} << 32;

class Scanner {
 public:
  Scanner(const std::string& root, const ScanOptions& options, std::vector<PayloadFile>* files)
      : root_(root), rootReal_(RealPath(root)), options_(options), files_(files) {}

  bool Run() {
    if (rootReal_.empty()) return Refuse(root_, "cannot open the payload folder: " + ErrnoText());
    struct stat info;
    if (stat(rootReal_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return Refuse(root_, "not a folder");
    }
    ancestors_.push_back(rootReal_);
    VisitFolder(root_, "");
    return ok_;
  }

 private:
  bool Refuse(const std::string& what, const std::string& problem) {
    ReportProblem(what, problem);
    ok_ = false;
    return false;
  }

  void VisitFolder(const std::string& path, const std::string& prefix) {
    DIR* dir = opendir(path.c_str());
    if (!dir) {
      Refuse(path, "cannot list folder: " + ErrnoText());
      return;
    }
    std::vector<std::string> entries;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") entries.push_back(name);
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end());
    if (entries.empty() && !prefix.empty()) {
      ReportNote(path + ": empty folder not packed (folders have no records)");
    }
    for (const std::string& entry : entries) {
      if (entry.find('\\') != std::string::npos) {
        Refuse(path + "/" + entry, "name holds a backslash, which the installer reads as a folder separator");
      } else {
        VisitEntry(path + "/" + entry, prefix + entry);
      }
    }
  }

  void VisitEntry(const std::string& path, const std::string& name) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
      Refuse(path, "cannot read: " + ErrnoText());
      return;
    }
    if (S_ISLNK(info.st_mode)) {
      VisitLink(path, name);
    } else if (S_ISDIR(info.st_mode)) {
      VisitFolder(path, name + "\\");
    } else if (S_ISREG(info.st_mode)) {
      AddFile(path, name, static_cast<uint64_t>(info.st_size));
    } else {
      Refuse(path, "not a regular file, folder or link");
    }
  }

  // A link is packed as what it points to, as long as that stays inside the
  // payload folder; a link to a folder that holds it would never end.
  void VisitLink(const std::string& path, const std::string& name) {
    std::string target = RealPath(path);
    struct stat info;
    if (target.empty() || stat(target.c_str(), &info) != 0) {
      Refuse(path, "broken link");
    } else if (!IsInsideFolder(target, rootReal_)) {
      Refuse(path, "link leads outside the payload folder (to " + target + ")");
    } else if (S_ISREG(info.st_mode)) {
      AddFile(path, name, static_cast<uint64_t>(info.st_size));
    } else if (!S_ISDIR(info.st_mode)) {
      Refuse(path, "link to something that is not a regular file or folder");
    } else if (std::find(ancestors_.begin(), ancestors_.end(), target) != ancestors_.end()) {
      Refuse(path, "link to a folder that contains it (endless loop)");
    } else {
      ancestors_.push_back(target);
      VisitFolder(path, name + "\\");
      ancestors_.pop_back();
    }
  }

  void AddFile(const std::string& path, const std::string& name, uint64_t size) {
    std::string reason = RefusedNameReason(name, options_.allowNonAscii);
    if (!reason.empty()) {
      Refuse(path, reason);
    } else if (size >= kFourGiB) {
      Refuse(path, "file of 4 GiB or more (the package holds less than 4 GiB)");
    } else {
      files_->push_back({name, path, size});
    }
  }

  std::string root_;
  std::string rootReal_;
  ScanOptions options_;
  std::vector<PayloadFile>* files_;
  std::vector<std::string> ancestors_;
  bool ok_ = true;
};

// Every name again as a set, with the installer's rules: a file beside a
// folder of the same name, names equal but for case, the record count and
// the archive size.
bool CheckNameSet(const std::string& root, const std::vector<PayloadFile>& files) {
  NameSetCheck check(PackRules(), /*refuseCaseVariants=*/true);
  for (const PayloadFile& file : files) {
    // Files of 4 GiB or more were refused already; count them as the most.
    uint32_t size = file.size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(file.size);
    if (check.Add(file.name.data(), file.name.size(), size) != NameRule::kOk) break;
  }
  if (check.Finish() == NameRule::kOk) return true;
  ReportProblem(root, DescribeRefusal(check));
  return false;
}

bool CheckRequiredPrograms(const std::string& root, const std::vector<PayloadFile>& files,
                           const ScanOptions& options) {
  bool ok = true;
  if (!options.requirePrograms) return ok;
  for (const char* program : kRequiredPrograms) {
    bool found = std::any_of(files.begin(), files.end(),
                             [&](const PayloadFile& file) { return file.name == program; });
    if (!found) {
      ReportProblem(root, std::string("no ") + program +
                              " at the top level (the installer needs it; --no-require skips "
                              "this check)");
      ok = false;
    }
  }
  return ok;
}

}  // namespace

NameRules PackRules() {
  NameRules rules;
  rules.dirChars = kDefaultDirChars;
  return rules;
}

std::string RefusedNameReason(const std::string& name, bool allowNonAscii) {
  if (name.size() > kMaxArchiveNameBytes) {
    return "name is " + std::to_string(name.size()) +
           " bytes; the installer takes names shorter than 260 bytes";
  }
  for (unsigned char c : name) {
    if (c >= 0x80 && !allowNonAscii) {
      return "non-ASCII name (the installer reads names in the machine's ANSI code page; "
             "--allow-non-ascii packs it anyway)";
    }
  }
  NameRule rule = CheckArchiveName(name.data(), name.size(), PackRules());
  if (rule != NameRule::kOk) return std::string("name with ") + NameRuleText(rule);
  return std::string();
}

bool ScanPayload(const std::string& dir, const ScanOptions& options,
                 std::vector<PayloadFile>* files) {
  files->clear();
  bool ok = Scanner(dir, options, files).Run();
  std::sort(files->begin(), files->end(),
            [](const PayloadFile& a, const PayloadFile& b) { return a.name < b.name; });
  ok = CheckNameSet(dir, *files) && ok;
  return CheckRequiredPrograms(dir, *files, options) && ok;
}

}  // namespace nuvra::pack
