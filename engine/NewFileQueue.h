// The package's files, created ahead of the decoder.  Under Wine, creating
// a file costs about as much as decoding its content (the server looks the
// name up in its folder and opens it), and that wait needs no CPU of this
// process: a thread of its own creates the files in archive order, at most
// kFilesAhead before the one being written, while the install worker
// decodes.  The worker takes each file in turn, writes it and closes it.
//
// Each file is new: its folders are made first (never through a link below
// the install directory), whatever has its name is moved out of the way,
// and only then is it created.  When names repeat (a later record of a
// name is written over the earlier one), no thread is started and each
// file is created when it is taken, after the earlier one was closed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "engine/Handles.h"

class NewFileQueue {
 public:
  static constexpr LONG kFilesAhead = 32;

  // `names`: every record's name in archive order, relative to `dir`.
  // `ahead`: false when names repeat.  Both must outlive the queue.
  NewFileQueue(const std::wstring& dir, const std::vector<std::wstring>& names, bool ahead);
  // Stops the thread.  Files it created that were never taken are closed
  // and deleted again: nothing but those was in their place.
  ~NewFileQueue();
  NewFileQueue(const NewFileQueue&) = delete;
  NewFileQueue& operator=(const NewFileQueue&) = delete;

  // The next name's file, open for writing.  False with the last-error
  // value of the call that failed (ERROR_INVALID_DATA past the last name).
  bool Take(ScopedFile* file);

 private:
  struct Slot {
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_SUCCESS;
  };

  static DWORD WINAPI CreateAhead(void* queue);
  void CreateAll();
  bool Create(size_t number, ScopedFile* file);
  bool TakeCreated(ScopedFile* file);

  const std::wstring& dir_;
  const std::vector<std::wstring>& names_;
  std::wstring lastFolder_;  // made (and checked) for the previous file
  Slot slots_[kFilesAhead];
  ScopedKernelHandle freeSlots_;   // semaphore: slots the thread may fill
  ScopedKernelHandle readySlots_;  // semaphore: slots the worker may take
  ScopedKernelHandle thread_;
  volatile LONG stop_ = 0;
  size_t created_ = 0;  // written by the thread; read after it ended
  size_t taken_ = 0;
};
