#include "tools/nuvra-pack/PayloadScan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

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
      Refuse(path, "symbolic link (the installer makes no links; put a copy of what it points "
                   "to in its place, e.g. with cp -L, or remove it)");
    } else if (S_ISDIR(info.st_mode)) {
      VisitFolder(path, name + "\\");
    } else if (S_ISREG(info.st_mode)) {
      AddFile(path, name, static_cast<uint64_t>(info.st_size));
    } else {
      Refuse(path, "not a regular file, folder or link");
    }
  }

  void AddFile(const std::string& path, const std::string& name, uint64_t size) {
    std::string archiveName;
    std::string reason = RefusedNameReason(name, options_.codePage, &archiveName);
    if (!reason.empty()) {
      Refuse(path, reason);
    } else if (size >= kFourGiB) {
      Refuse(path, "file of 4 GiB or more (the package holds less than 4 GiB)");
    } else {
      files_->push_back({archiveName, path, size});
    }
  }

  std::string root_;
  std::string rootReal_;
  ScanOptions options_;
  std::vector<PayloadFile>* files_;
  bool ok_ = true;
};

// Every name again as a set, with the installer's rules: a file beside a
// folder of the same name, names equal but for case, the record count and
// the archive size.
bool CheckNameSet(const std::string& root, const std::vector<PayloadFile>& files,
                  const CodePage& codePage) {
  NameSetCheck check(PackRules(codePage), /*refuseCaseVariants=*/true);
  for (const PayloadFile& file : files) {
    // Files of 4 GiB or more were refused already; count them as the most.
    uint32_t size = file.size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(file.size);
    if (check.Add(file.name.data(), file.name.size(), size) != NameRule::kOk) break;
  }
  if (check.Finish() == NameRule::kOk) return true;
  std::string shown;
  // Messages show names as the maker typed them.
  if (codePage.ToUtf8(check.refusedName().data(), check.refusedName().size(), &shown) &&
      check.clashesWith().empty()) {
    ReportProblem(root, "\"" + shown + "\": " + NameRuleText(check.refusal()));
  } else {
    ReportProblem(root, DescribeRefusal(check));
  }
  return false;
}

// Names that differ only in the case of letters beyond ASCII ("Café.txt",
// "CAFÉ.txt") are one file, or one folder, on Windows: one would be lost.
// (ASCII letters are the name rules' own.)
bool CheckLetterCase(const std::string& root, const std::vector<PayloadFile>& files,
                     const CodePage& codePage) {
  if (codePage.number() == 0) return true;
  std::map<std::string, std::string> seen;  // upper case -> the first spelling
  for (const PayloadFile& file : files) {
    std::string name;
    if (!codePage.ToUtf8(file.name.data(), file.name.size(), &name)) continue;
    for (size_t cut = name.find('\\');; cut = name.find('\\', cut + 1)) {
      const std::string path = name.substr(0, cut);
      const auto [at, added] = seen.emplace(UpperCaseUtf8(path), path);
      if (!added && at->second != path) {
        ReportProblem(root, "\"" + path + "\": " + NameRuleText(NameRule::kCaseVariant) + " (\"" +
                                at->second + "\")");
        return false;
      }
      if (cut == std::string::npos) break;
    }
  }
  return true;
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

NameRules PackRules(const CodePage& codePage) { return codePage.Rules(kDefaultDirChars); }

std::string RefusedNameReason(const std::string& name, const CodePage& codePage,
                              std::string* archiveName) {
  if (!codePage.FromUtf8(name, archiveName)) {
    if (codePage.number() == 0) {
      return "non-ASCII name: give --codepage N, the code page of the Windows the installer "
             "runs on (936 for Simplified Chinese, 1252 for Western European)";
    }
    return "name that code page " + std::to_string(codePage.number()) +
           " cannot hold (or not UTF-8)";
  }
  if (archiveName->size() > kMaxArchiveNameBytes) {
    return "name is " + std::to_string(archiveName->size()) +
           " bytes; the installer takes names shorter than 260 bytes";
  }
  NameRule rule = CheckArchiveName(archiveName->data(), archiveName->size(), PackRules(codePage));
  if (rule == NameRule::kLeadByteSwallowsNext && codePage.number() != 0) {
    return "name with a character whose second byte in code page " +
           std::to_string(codePage.number()) +
           " is a backslash or below 0x40, which anything reading the bytes without the code "
           "page takes apart (--codepage 65001 holds every name)";
  }
  if (rule != NameRule::kOk) return std::string("name with ") + NameRuleText(rule);
  return std::string();
}

bool ScanPayload(const std::string& dir, const ScanOptions& options,
                 std::vector<PayloadFile>* files) {
  files->clear();
  bool ok = Scanner(dir, options, files).Run();
  if (files->empty()) {
    // Nothing else to say about a folder that is not there or holds no file.
    if (ok) ReportProblem(dir, "empty folder: no file to pack");
    return false;
  }
  std::sort(files->begin(), files->end(),
            [](const PayloadFile& a, const PayloadFile& b) { return a.name < b.name; });
  ok = CheckNameSet(dir, *files, options.codePage) && CheckLetterCase(dir, *files, options.codePage) && ok;
  return CheckRequiredPrograms(dir, *files, options) && ok;
}

}  // namespace nuvra::pack
