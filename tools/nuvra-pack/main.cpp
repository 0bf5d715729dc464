// nuvra-pack: builds, lists, unpacks and verifies install packages.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/package/PackageIndex.h"
#include "tools/nuvra-pack/CodePage.h"
#include "tools/nuvra-pack/Commands.h"
#include "tools/nuvra-pack/ToolResult.h"

using namespace nuvra::pack;

namespace {

// The tool's own version: 1.1 records the names' code page in the index.
const char kToolVersion[] = "1.1";

const char kUsage[] =
    "usage: nuvra-pack pack DIR -o FILE [--index INDEX] [--codepage N] [--no-require] [--progress]\n"
    "       nuvra-pack list FILE [--index INDEX]\n"
    "       nuvra-pack unpack FILE DIR [--index INDEX] [--dir-chars N]\n"
    "       nuvra-pack verify FILE [--index INDEX] [--dir-chars N] [--no-require]\n"
    "       nuvra-pack --help | --version\n";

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
    "                     cannot install (the name rules below), names equal but\n"
    "                     for case, a package over 1 GiB or an archive of 4 GiB,\n"
    "                     symbolic links, an empty DIR and, unless --no-require,\n"
    "                     a DIR without NuvraBrowser.exe, NuvraUninstall.exe and\n"
    "                     NuvraCtrl.exe at its top level.  --progress shows the\n"
    "                     progress as lines when standard error is no terminal.\n"
    "  --codepage N       the Windows code page the installer decodes the names\n"
    "                     with, recorded in the index: 936 Simplified Chinese,\n"
    "                     950 Traditional Chinese, 932 Japanese, 949 Korean,\n"
    "                     1250-1257 European, 874 Thai, 65001 UTF-8.  UTF-8 names\n"
    "                     are converted to it; a name it cannot hold is refused.\n"
    "                     Without it names must be ASCII.\n"
    "  list FILE          print each record's content size and name.\n"
    "  unpack FILE DIR    check the whole package, then write its records below\n"
    "                     DIR; nothing is written for a refused package.\n"
    "  verify FILE        exit 0 only when the installer would install FILE\n"
    "                     completely and (unless --no-require) it holds the three\n"
    "                     programs; with --index, FILE must also be the package\n"
    "                     INDEX describes, and names are read in the code page\n"
    "                     INDEX records.  Non-ASCII names without a recorded code\n"
    "                     page are refused: the installing machine would decide\n"
    "                     what they become.\n"
    "\n"
    "Name rules (the installer's own): no empty part, no leading separator, no\n"
    "':' (drives, streams), none of * ? \" < > | or control characters, no part\n"
    "of only dots and spaces or ending in one, no device name (NUL, CON, COM1...),\n"
    "nothing under a top-level \"Data\", no file and folder of the same name, at\n"
    "most 65,536 records.  Paths must fit an install directory of N characters\n"
    "(--dir-chars, default 100): directory + name under 260 characters, each\n"
    "folder under 248, no part over 255, counting one character per byte\n"
    "(never fewer than the installer's count in any code page).  Non-ASCII\n"
    "names are judged in their code page.  The installer's own files are no\n"
    "record's name: NuvraInstall.lst, NuvraInstall.lst.new, SetupPacket.7z\n"
    "(in any letter case).\n"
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
// options with a value; anything else starting with '-' is a usage error
// (named in `problem`), and so is an option given twice or without value.
bool SplitArgs(const std::vector<std::string>& words, const std::vector<std::string>& flags,
               const std::vector<std::string>& options, Words* out, std::string* problem) {
  auto known = [](const std::vector<std::string>& list, const std::string& word) {
    for (const std::string& item : list) {
      if (item == word) return true;
    }
    return false;
  };
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (known(options, word)) {
      if (i + 1 == words.size()) {
        *problem = word + " needs a value";
        return false;
      }
      for (const auto& given : out->values) {
        if (given.first == word) {
          *problem = word + " given twice";
          return false;
        }
      }
      out->values.emplace_back(word, words[++i]);
    } else if (word.size() > 1 && word[0] == '-') {
      if (!known(flags, word)) {
        *problem = "unknown option " + word;
        return false;
      }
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

// A decimal number of at most `maxDigits` digits, or false.
bool ParseDecimal(const std::string& text, size_t maxDigits, uint32_t* number) {
  if (text.empty() || text.size() > maxDigits) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  *number = value;
  return true;
}

int DispatchPack(const std::vector<std::string>& words) {
  Words split;
  std::string problem;
  if (!SplitArgs(words, {"--no-require", "--progress"}, {"-o", "--index", "--codepage"}, &split,
                 &problem)) {
    return Usage(("pack: " + problem).c_str());
  }
  if (split.operands.size() != 1 || Value(split, "-o").empty()) {
    return Usage("pack takes a payload folder and -o FILE");
  }
  PackArgs args;
  args.dir = split.operands[0];
  args.output = Value(split, "-o");
  args.index = Value(split, "--index");
  args.scan.requirePrograms = !Has(split, "--no-require");
  args.progressLines = Has(split, "--progress");
  const std::string codePage = Value(split, "--codepage");
  if (!codePage.empty()) {
    uint32_t number = 0;
    if (!ParseDecimal(codePage, 5, &number) || FindCodePage(number) == nullptr) {
      return Usage(("--codepage takes one of " + KnownCodePages()).c_str());
    }
    args.scan.codePage = CodePage(FindCodePage(number));
  }
  return RunPack(args);
}

int DispatchRead(const std::string& command, const std::vector<std::string>& words) {
  std::vector<std::string> flags, options = {"--index"};
  if (command == "verify") flags.push_back("--no-require");
  if (command != "list") options.push_back("--dir-chars");
  size_t wanted = command == "unpack" ? 2 : 1;
  Words split;
  std::string problem;
  if (!SplitArgs(words, flags, options, &split, &problem)) {
    return Usage((command + ": " + problem).c_str());
  }
  if (split.operands.size() != wanted) {
    return Usage((command + (wanted == 2 ? " takes a package file and a folder"
                                         : " takes one package file")).c_str());
  }
  ReadArgs args;
  args.file = split.operands[0];
  args.index = Value(split, "--index");
  args.requirePrograms = command == "verify" && !Has(split, "--no-require");
  std::string dirChars = Value(split, "--dir-chars");
  uint32_t chars = 0;
  if (!dirChars.empty() && (!ParseDecimal(dirChars, 3, &chars) || chars >= 260)) {
    return Usage("--dir-chars takes a number of characters below 260");
  }
  if (!dirChars.empty()) args.dirChars = chars;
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
  if (command == "--version") {
    std::printf("nuvra-pack %s (package index version %u)\n", kToolVersion,
                static_cast<unsigned>(nuvra::kIndexVersion));
    return kExitOk;
  }
  try {
    return Dispatch(command, std::vector<std::string>(argv + 2, argv + argc));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "nuvra-pack: out of memory\n");
    return kExitBadInput;
  }
}
