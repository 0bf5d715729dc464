// nuvra-pack: builds, lists, unpacks and verifies install packages.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "tools/nuvra-pack/Commands.h"
#include "tools/nuvra-pack/ToolResult.h"

using namespace nuvra::pack;

namespace {

const char kUsage[] =
    "usage: nuvra-pack pack DIR -o FILE [--index INDEX] [--allow-non-ascii] [--no-require]\n"
    "       nuvra-pack list FILE [--index INDEX]\n"
    "       nuvra-pack unpack FILE DIR [--index INDEX] [--dir-chars N]\n"
    "       nuvra-pack verify FILE [--index INDEX] [--dir-chars N] [--no-require]\n"
    "       nuvra-pack --help\n";

const char kHelp[] =
    "\n"
    "Builds the install package that NuvraSetup.exe carries as resource FILE 143:\n"
    "a 4-byte unpacked size, 5 LZMA properties bytes and a raw LZMA stream of an\n"
    "archive holding one record per file; and its index (resource FILE 144): the\n"
    "package's size and CRC-32 and every record's name and size.\n"
    "\n"
    "  pack DIR -o FILE   pack every regular file below DIR, grouped by file type;\n"
    "                     the same DIR always gives the same bytes.  Writes the\n"
    "                     index to FILE.idx (or INDEX).  Refuses what the installer\n"
    "                     cannot install (the name rules below), non-ASCII names\n"
    "                     (unless --allow-non-ascii), names equal but for case,\n"
    "                     a package over 1 GiB or an archive of 4 GiB, links that\n"
    "                     lead out of DIR and, unless --no-require, a DIR without\n"
    "                     NuvraBrowser.exe, NuvraUninstall.exe and NuvraCtrl.exe\n"
    "                     at its top level.\n"
    "  list FILE          print each record's content size and name.\n"
    "  unpack FILE DIR    check the whole package, then write its records below\n"
    "                     DIR; nothing is written for a refused package.\n"
    "  verify FILE        exit 0 only when the installer would install FILE\n"
    "                     completely and (unless --no-require) it holds the three\n"
    "                     programs; with --index, FILE must also be the package\n"
    "                     INDEX describes.\n"
    "\n"
    "Name rules (the installer's own): no empty part, no leading separator, no\n"
    "':' (drives, streams), none of * ? \" < > | or control characters, no part\n"
    "of only dots and spaces or ending in one, no device name (NUL, CON, COM1...),\n"
    "nothing under a top-level \"Data\", no file and folder of the same name, at\n"
    "most 65,536 records.  Paths must fit an install directory of N characters\n"
    "(--dir-chars, default 100): directory + name under 260 characters, each\n"
    "folder under 248, no part over 255, counting one character per byte\n"
    "(never fewer than the installer's count in any code page).  Non-ASCII\n"
    "names are judged byte by byte: the installer also refuses, for its own\n"
    "code page, a double-byte character that would swallow a separator.\n"
    "\n"
    "The package is decoded in pieces: memory stays near the LZMA dictionary\n"
    "size (16 MiB) whatever the archive's size.\n"
    "\n"
    "Exit codes: 0 success, 1 bad usage, 2 bad input or I/O error.\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "nuvra-pack: %s\n%s", problem, kUsage);
  return kExitUsage;
}

struct Words {
  std::vector<std::string> operands;
  std::vector<std::string> flags;                          // given flags without a value
  std::vector<std::pair<std::string, std::string>> values;  // given options with a value
};

// Splits the words after the command into operands, known flags and known
// options with a value; anything else starting with '-' is a usage error,
// and so is an option given twice.
bool SplitArgs(const std::vector<std::string>& words, const std::vector<std::string>& flags,
               const std::vector<std::string>& options, Words* out) {
  auto known = [](const std::vector<std::string>& list, const std::string& word) {
    for (const std::string& item : list) {
      if (item == word) return true;
    }
    return false;
  };
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (known(options, word)) {
      if (i + 1 == words.size()) return false;
      for (const auto& given : out->values) {
        if (given.first == word) return false;
      }
      out->values.emplace_back(word, words[++i]);
    } else if (word.size() > 1 && word[0] == '-') {
      if (!known(flags, word)) return false;
      out->flags.push_back(word);
    } else {
      out->operands.push_back(word);
    }
  }
  return true;
}

bool Has(const Words& words, const char* flag) {
  for (const std::string& word : words.flags) {
    if (word == flag) return true;
  }
  return false;
}

std::string Value(const Words& words, const char* option) {
  for (const auto& given : words.values) {
    if (given.first == option) return given.second;
  }
  return std::string();
}

// A decimal count below 260, or false.
bool ParseDirChars(const std::string& text, size_t* chars) {
  if (text.empty() || text.size() > 3) return false;
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  if (value >= 260) return false;
  *chars = value;
  return true;
}

int DispatchPack(const std::vector<std::string>& words) {
  Words split;
  if (!SplitArgs(words, {"--allow-non-ascii", "--no-require"}, {"-o", "--index"}, &split) ||
      split.operands.size() != 1 || Value(split, "-o").empty()) {
    return Usage("pack takes a payload folder and -o FILE");
  }
  PackArgs args;
  args.dir = split.operands[0];
  args.output = Value(split, "-o");
  args.index = Value(split, "--index");
  args.scan.allowNonAscii = Has(split, "--allow-non-ascii");
  args.scan.requirePrograms = !Has(split, "--no-require");
  return RunPack(args);
}

int DispatchRead(const std::string& command, const std::vector<std::string>& words) {
  std::vector<std::string> flags, options = {"--index"};
  if (command == "verify") flags.push_back("--no-require");
  if (command != "list") options.push_back("--dir-chars");
  size_t wanted = command == "unpack" ? 2 : 1;
  Words split;
  if (!SplitArgs(words, flags, options, &split) || split.operands.size() != wanted) {
    return Usage((command + (wanted == 2 ? " takes a package file and a folder"
                                         : " takes one package file")).c_str());
  }
  ReadArgs args;
  args.file = split.operands[0];
  args.index = Value(split, "--index");
  args.requirePrograms = command == "verify" && !Has(split, "--no-require");
  std::string dirChars = Value(split, "--dir-chars");
  if (!dirChars.empty() && !ParseDirChars(dirChars, &args.dirChars)) {
    return Usage("--dir-chars takes a number of characters below 260");
  }
  if (command == "list") return RunList(args);
  if (command == "unpack") return RunUnpack(args, split.operands[1]);
  return RunVerify(args);
}

int Dispatch(const std::string& command, const std::vector<std::string>& words) {
  if (command == "pack") return DispatchPack(words);
  if (command == "list" || command == "unpack" || command == "verify") {
    return DispatchRead(command, words);
  }
  return Usage(("unknown command \"" + command + "\"").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command given");
  std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::printf("%s%s", kUsage, kHelp);
    return kExitOk;
  }
  try {
    return Dispatch(command, std::vector<std::string>(argv + 2, argv + argc));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "nuvra-pack: out of memory\n");
    return kExitBadInput;
  }
}
