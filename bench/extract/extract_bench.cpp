// extract_bench DIR: runs install step 0 once into DIR (a fresh install
// when DIR is absent, a reinstall over it otherwise) and prints its time
// and the process's peak memory, one "key value" per line for run.sh.
#include <windows.h>
#include <psapi.h>

#include <cstdio>

#include "engine/CSetupLogic.h"

namespace {

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

double Mib(SIZE_T bytes) { return double(bytes) / (1024.0 * 1024.0); }

void PrintMemory(const char* key) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  std::printf("%s_peak_working_set_mib %.1f\n", key, Mib(counters.PeakWorkingSetSize));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: extract_bench DIR\n");
    return 2;
  }
  PrintMemory("start");
  CSetupLogic logic;
  logic.SetInstallDir(argv[1]);
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  const int result = logic.StepExtractPackage();
  QueryPerformanceCounter(&end);
  const DWORD error = result ? 0 : GetLastError();
  std::printf("step0_seconds %.3f\n", Seconds(start, end));
  PrintMemory("end");
  std::printf("step0_result %d %lu\n", result, error);
  return result ? 0 : 1;
}
