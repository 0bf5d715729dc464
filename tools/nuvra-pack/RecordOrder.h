// The order in which pack writes the records: files of one type side by
// side (by extension, then by file name, then by the whole name), so the
// compressor finds the similar content of DLLs, images and texts within
// its reach.  Depends only on the names, never on the order in which the
// payload folder lists them, so the same payload gives the same package.
#pragma once

#include <vector>

#include "tools/nuvra-pack/PayloadScan.h"

namespace nuvra::pack {

void SortForCompression(std::vector<PayloadFile>* files);

}  // namespace nuvra::pack
