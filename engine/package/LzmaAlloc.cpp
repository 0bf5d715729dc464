#include "engine/package/LzmaAlloc.h"

#include <cstdlib>

namespace nuvra {
namespace {

void* HeapAlloc(ISzAllocPtr, size_t size) { return size ? std::malloc(size) : nullptr; }
void HeapFree(ISzAllocPtr, void* address) { std::free(address); }

const ISzAlloc g_heapAlloc = {HeapAlloc, HeapFree};

}  // namespace

ISzAllocPtr HeapSzAlloc() { return &g_heapAlloc; }

}  // namespace nuvra
