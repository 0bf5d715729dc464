// The nuvra-pack commands; each returns an ExitCode.
#pragma once

#include <string>

#include "tools/nuvra-pack/PackageFile.h"
#include "tools/nuvra-pack/PayloadScan.h"

namespace nuvra::pack {

struct PackArgs {
  std::string dir;
  std::string output;
  std::string index;  // where the index goes; empty: output + ".idx"
  ScanOptions scan;
  bool progressLines = false;  // progress as lines when standard error is no terminal
};

// The index file that goes with a package unless another is named.
inline std::string DefaultIndexPath(const std::string& package) { return package + ".idx"; }

int RunPack(const PackArgs& args);
int RunList(const ReadArgs& args);
int RunUnpack(const ReadArgs& args, const std::string& dir);
int RunVerify(const ReadArgs& args);

// The same with default rules and no index.
inline int RunList(const std::string& file) { return RunList(ReadArgs{file}); }
inline int RunUnpack(const std::string& file, const std::string& dir) {
  return RunUnpack(ReadArgs{file}, dir);
}
inline int RunVerify(const std::string& file, bool requirePrograms) {
  ReadArgs args{file};
  args.requirePrograms = requirePrograms;
  return RunVerify(args);
}

}  // namespace nuvra::pack
