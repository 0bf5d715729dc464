#include "tools/nuvra-pack/RecordOrder.h"

#include <algorithm>
#include <string>

namespace nuvra::pack {
namespace {

// The file name: what follows the last separator.
std::string FileName(const std::string& name) {
  size_t cut = name.find_last_of('\\');
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The extension in lower case ("dll"), empty when the file name has no dot.
std::string Extension(const std::string& name) {
  std::string file = FileName(name);
  size_t dot = file.find_last_of('.');
  if (dot == std::string::npos) return std::string();
  std::string extension = file.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

struct SortKey {
  std::string extension;
  std::string fileName;
  const PayloadFile* file;
};

}  // namespace

void SortForCompression(std::vector<PayloadFile>* files) {
  std::vector<SortKey> keys;
  keys.reserve(files->size());
  for (const PayloadFile& file : *files) {
    keys.push_back({Extension(file.name), FileName(file.name), &file});
  }
  std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
    if (a.extension != b.extension) return a.extension < b.extension;
    if (a.fileName != b.fileName) return a.fileName < b.fileName;
    return a.file->name < b.file->name;
  });
  std::vector<PayloadFile> sorted;
  sorted.reserve(files->size());
  for (const SortKey& key : keys) sorted.push_back(*key.file);
  files->swap(sorted);
}

}  // namespace nuvra::pack
