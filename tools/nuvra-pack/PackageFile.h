// Reading a package file in pieces, through the installer's own rules:
// the streaming decoder, the name rules and, when given, the index.
// Memory stays bounded by the decoder's window and the records' names,
// whatever the size of the archive.
#pragma once

#include <cstdint>
#include <string>

#include "engine/package/PackageStream.h"

namespace nuvra::pack {

// The install directory length that names must fit when the tool checks
// them (the installer checks the real one): the default install directory
// of a user with a long name under Windows XP,
// "C:\Documents and Settings\<20 characters>\Local Settings\Application
// Data\Nuvra\NuvraBrowser\", is 98 characters.
constexpr size_t kDefaultDirChars = 100;

struct ReadArgs {
  std::string file;
  std::string index;             // the package's index file, or empty
  bool requirePrograms = false;  // NuvraBrowser.exe, NuvraUninstall.exe, NuvraCtrl.exe
  size_t dirChars = kDefaultDirChars;
};

struct PackageSummary {
  uint64_t fileSize = 0;
  uint32_t records = 0;
  uint32_t unpackedSize = 0;
  StreamStatus end = StreamStatus::kNotOpen;
};

// Streams `args.file` into `sink` (may be null), refusing whatever the
// installer would refuse: a damaged or oversized package, a record whose
// name breaks the rules for a directory of `args.dirChars` characters, a
// file/folder clash, a missing program, a package that differs from its
// index.  Every problem is reported on standard error naming the file and
// the record; the result is an ExitCode.  Records before a refused one
// have reached the sink: callers that write check first.
int StreamPackageFile(const ReadArgs& args, RecordSink* sink, PackageSummary* summary);

}  // namespace nuvra::pack
