// nuvra-pack verify FILE: success only for a package the installer would
// install completely, decoded in pieces through the installer's rules.
#include <cstdio>

#include "tools/nuvra-pack/Commands.h"
#include "tools/nuvra-pack/PackageFile.h"
#include "tools/nuvra-pack/ToolResult.h"

namespace nuvra::pack {

int RunVerify(const ReadArgs& args) {
  PackageSummary summary;
  if (int code = StreamPackageFile(args, nullptr, &summary)) return code;
  std::printf("%s: sound package: %u records, %u bytes unpacked from %llu\n", args.file.c_str(),
              static_cast<unsigned>(summary.records), static_cast<unsigned>(summary.unpackedSize),
              static_cast<unsigned long long>(summary.fileSize));
  return kExitOk;
}

}  // namespace nuvra::pack
