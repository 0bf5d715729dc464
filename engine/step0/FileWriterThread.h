// The archived files, written on a thread of their own while the install
// worker decodes the next ones.  Under Wine, creating, writing and closing
// a file wait on the server and the file system for about as long as
// decoding its content takes; on a thread of their own they overlap the
// decoding.  Content pieces are not copied: they point into the decoder's
// window, which the worker does not start over (or free) before WaitForAll
// has returned.
//
// The files are written in archive order, one at a time, each a new file:
// its folders are made first (never through a link below the install
// directory), whatever has its name is moved out of the way, and only then
// is it created.  A name that repeats is thus written over in turn.  The
// first failure ends the writing: no later file is made.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/system/Handles.h"

class FileWriterThread {
 public:
  // `names`: every record's name in archive order, relative to `dir`.  Both
  // must outlive the writer.
  FileWriterThread(const std::wstring& dir, const std::vector<std::wstring>& names);
  ~FileWriterThread();  // Finish(), keeping the last-error value
  FileWriterThread(const FileWriterThread&) = delete;
  FileWriterThread& operator=(const FileWriterThread&) = delete;

  // Each hands one step to the thread (or, where no thread could be
  // started, does it at once).  False once a step has failed.
  bool BeginFile(uint32_t number);
  bool Write(const uint8_t* data, size_t length);  // `data` valid until WaitForAll
  bool EndFile();

  // Returns once every step handed over is done.
  void WaitForAll();
  // Waits for the rest and ends the thread.  False when a step failed, with
  // that failure's last-error value.
  bool Finish();

  // The first failure's last-error value; ERROR_SUCCESS while none.
  DWORD error() const;

 private:
  enum class Kind { kBegin, kWrite, kEnd, kSync, kQuit };
  struct Step {
    Kind kind;
    uint32_t number;
    const uint8_t* data;
    size_t length;
  };
  // One decoder call can bring hundreds of small files (three steps each):
  // the queue takes them without holding the decoder up (64 KB).
  static constexpr LONG kQueueLength = 4096;

  static DWORD WINAPI Run(void* writer);
  void RunSteps();
  bool Hand(const Step& step);
  bool Do(const Step& step);
  bool CreateFileOf(uint32_t number);
  bool Failed() const;

  const std::wstring& dir_;
  const std::vector<std::wstring>& names_;
  std::wstring lastFolder_;  // made (and checked) for the previous file
  ScopedFile file_;
  std::unique_ptr<Step[]> queue_;
  LONG handed_ = 0;                // steps handed over (worker only)
  ScopedKernelHandle freeSteps_;   // semaphore: queue places the worker may fill
  ScopedKernelHandle readySteps_;  // semaphore: steps the thread may take
  ScopedKernelHandle synced_;      // event: the thread reached a kSync step
  ScopedKernelHandle thread_;
  DWORD error_ = ERROR_SUCCESS;    // set once, before failed_
  volatile LONG failed_ = 0;
};
