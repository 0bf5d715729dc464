// nuvra-pack list FILE: one line per record, content size and name.
#include <cstdio>

#include "tools/nuvra-pack/Commands.h"
#include "tools/nuvra-pack/PackageFile.h"
#include "tools/nuvra-pack/ToolResult.h"

namespace nuvra::pack {
namespace {

// Prints each record as it comes, so a damaged package shows how far it
// is intact.
class PrintingSink : public RecordSink {
 public:
  bool BeginRecord(const StreamRecord& record) override {
    std::printf("%10u  ", static_cast<unsigned>(record.dataLength));
    std::fwrite(record.name, 1, record.nameLength, stdout);
    std::putchar('\n');
    return true;
  }
  bool Content(const uint8_t*, size_t) override { return true; }
  bool EndRecord() override { return true; }
};

}  // namespace

int RunList(const ReadArgs& args) {
  PrintingSink printer;
  PackageSummary summary;
  int code = StreamPackageFile(args, &printer, &summary);
  std::fflush(stdout);
  return code;
}

}  // namespace nuvra::pack
