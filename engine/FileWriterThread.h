// Writing the archived files on a thread of its own, so that decoding the
// next pieces and writing (creating folders and files, the disk's own
// time) overlap.  The decoding thread queues each file's start, its
// content in pieces (copied into one of a few fixed buffers, so memory
// stays bounded) and its end; the writer thread works through the queue.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Handles.h"

class FileWriterThread {
 public:
  // Files are written below `dir`, never through a link below it.
  explicit FileWriterThread(const std::wstring& dir);
  ~FileWriterThread();
  FileWriterThread(const FileWriterThread&) = delete;
  FileWriterThread& operator=(const FileWriterThread&) = delete;

  bool Start();

  // The decoding thread's side.  Each returns false once the writer has
  // failed (or the queue could not be used); Finish then tells why.
  bool BeginFile(const std::wstring& path);
  bool Write(const uint8_t* data, size_t length);
  bool EndFile();
  // Waits until everything queued is written and the thread has ended.
  // False, with the writer's error as the last-error value, when a write
  // failed.
  bool Finish();

 private:
  enum class Kind { kBegin, kData, kEnd, kStop };
  struct Slot {
    Kind kind;
    std::wstring path;
    uint8_t* data;
    size_t length;
  };
  static constexpr unsigned kSlots = 8;
  static constexpr size_t kSlotBytes = 256 * 1024;

  static unsigned __stdcall ThreadProc(void* self);
  void Run();
  bool Push(Kind kind, const std::wstring& path, const uint8_t* data, size_t length);
  bool Process(const Slot& slot);
  bool Fail(DWORD error);

  std::wstring dir_;
  std::wstring lastFolder_;  // the folder of the previous file, already made
  Slot slots_[kSlots] = {};
  unsigned produced_ = 0;
  ScopedKernelHandle free_;    // counts empty slots
  ScopedKernelHandle filled_;  // counts queued slots
  ScopedKernelHandle thread_;
  ScopedFile file_;            // the file being written (writer thread)
  volatile LONG error_ = ERROR_SUCCESS;
  bool finished_ = false;
};
