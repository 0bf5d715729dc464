// decode_bench PACKAGE [REPEATS]
// Decodes the package's LZMA stream with whichever build of the LZMA SDK
// decoder this program was linked with (run.sh builds it three ways: the
// 2011 SDK of lzma-dev for size, the current SDK for size, the current SDK
// for speed) and prints the best time.  Built for win32, run under Wine.
#include <LzmaDec.h>
#include <7zVersion.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The allocator callbacks take the interface as `void*` in the 2011 SDK
// and as a const pointer to it since.
#if MY_VER_MAJOR < 10
void* Alloc(void*, size_t size) { return std::malloc(size); }
void Free(void*, void* address) { std::free(address); }
ISzAlloc g_alloc = {Alloc, Free};
#else
void* Alloc(ISzAllocPtr, size_t size) { return std::malloc(size); }
void Free(ISzAllocPtr, void* address) { std::free(address); }
const ISzAlloc g_alloc = {Alloc, Free};
#endif

// CPU time of this thread, in seconds: on a shared, loaded machine it
// varies far less than the time on the clock.
double ThreadSeconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  ULARGE_INTEGER ticks;
  ticks.LowPart = user.dwLowDateTime;
  ticks.HighPart = user.dwHighDateTime;
  return ticks.QuadPart / 1e7;
#else
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
#endif
}

std::vector<unsigned char> ReadFile(const char* path) {
  std::vector<unsigned char> bytes;
  FILE* file = std::fopen(path, "rb");
  if (!file) return bytes;
  unsigned char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: decode_bench PACKAGE [REPEATS]\n");
    return 1;
  }
  const int repeats = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 20;
  std::vector<unsigned char> package = ReadFile(argv[1]);
  if (package.size() < 9) {
    std::fprintf(stderr, "decode_bench: %s: not a package\n", argv[1]);
    return 2;
  }
  const size_t unpacked = package[0] | (package[1] << 8) | (package[2] << 16) |
                          (static_cast<size_t>(package[3]) << 24);
  std::vector<unsigned char> out(unpacked ? unpacked : 1);
  double total = 0;
  for (int i = 0; i < repeats; ++i) {
    SizeT outLength = unpacked, inLength = package.size() - 9;
    ELzmaStatus status;
    double start = ThreadSeconds();
    SRes res = LzmaDecode(out.data(), &outLength, package.data() + 9, &inLength, package.data() + 4,
                          5, LZMA_FINISH_ANY, &status, &g_alloc);
    double seconds = ThreadSeconds() - start;
    if (res != SZ_OK || outLength != unpacked) {
      std::fprintf(stderr, "decode_bench: %s: decoding failed (%d)\n", argv[1], static_cast<int>(res));
      return 2;
    }
    total += seconds;
  }
  // The mean over all repeats: the thread clock ticks coarsely (10 ms
  // under Wine), so single decodes are not timed on their own.
  const double mean = total / repeats;
  std::printf("%8.1f MB/s  (%.1f ms of CPU for %zu bytes, SDK %s)\n", unpacked / mean / 1e6, mean * 1e3,
              unpacked, MY_VERSION);
  return 0;
}
