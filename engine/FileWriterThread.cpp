#include "engine/FileWriterThread.h"

#include <process.h>

#include <cstring>
#include <new>

#include "engine/Extraction.h"

FileWriterThread::FileWriterThread(const std::wstring& dir) : dir_(dir) {}

FileWriterThread::~FileWriterThread() {
  Finish();
  for (Slot& slot : slots_) delete[] slot.data;
}

bool FileWriterThread::Start() {
  for (Slot& slot : slots_) {
    slot.data = new (std::nothrow) uint8_t[kSlotBytes];
    if (!slot.data) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  free_.Reset(CreateSemaphoreW(nullptr, kSlots, kSlots, nullptr));
  filled_.Reset(CreateSemaphoreW(nullptr, 0, kSlots, nullptr));
  if (!free_ || !filled_) return Fail(GetLastError());
  thread_.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadProc, this, 0, nullptr)));
  return thread_ ? true : Fail(ERROR_NOT_ENOUGH_MEMORY);
}

bool FileWriterThread::Fail(DWORD error) {
  InterlockedCompareExchange(&error_, static_cast<LONG>(error ? error : ERROR_GEN_FAILURE),
                             ERROR_SUCCESS);
  return false;
}

bool FileWriterThread::Push(Kind kind, const std::wstring& path, const uint8_t* data,
                            size_t length) {
  if (error_ != ERROR_SUCCESS || !thread_) return false;
  if (WaitForSingleObject(free_.Get(), INFINITE) != WAIT_OBJECT_0) return Fail(GetLastError());
  Slot& slot = slots_[produced_++ % kSlots];
  slot.kind = kind;
  slot.path = path;
  if (length) std::memcpy(slot.data, data, length);
  slot.length = length;
  ReleaseSemaphore(filled_.Get(), 1, nullptr);
  return error_ == ERROR_SUCCESS;
}

bool FileWriterThread::BeginFile(const std::wstring& path) {
  return Push(Kind::kBegin, path, nullptr, 0);
}

bool FileWriterThread::Write(const uint8_t* data, size_t length) {
  while (length > 0) {
    const size_t piece = length < kSlotBytes ? length : kSlotBytes;
    if (!Push(Kind::kData, std::wstring(), data, piece)) return false;
    data += piece;
    length -= piece;
  }
  return true;
}

bool FileWriterThread::EndFile() { return Push(Kind::kEnd, std::wstring(), nullptr, 0); }

bool FileWriterThread::Finish() {
  if (!finished_ && thread_) {
    finished_ = true;
    // The stop slot goes in even after a failure: the writer drains the
    // queue to it, so this wait always ends.
    if (WaitForSingleObject(free_.Get(), INFINITE) == WAIT_OBJECT_0) {
      slots_[produced_++ % kSlots].kind = Kind::kStop;
      ReleaseSemaphore(filled_.Get(), 1, nullptr);
      WaitForSingleObject(thread_.Get(), INFINITE);
    }
    file_.Reset();
  }
  if (error_ == ERROR_SUCCESS) return true;
  SetLastError(static_cast<DWORD>(error_));
  return false;
}

unsigned __stdcall FileWriterThread::ThreadProc(void* self) {
  static_cast<FileWriterThread*>(self)->Run();
  return 0;
}

void FileWriterThread::Run() {
  for (unsigned consumed = 0;; ++consumed) {
    WaitForSingleObject(filled_.Get(), INFINITE);
    const Slot& slot = slots_[consumed % kSlots];
    const bool stop = slot.kind == Kind::kStop;
    // After a failure the queue is only drained.
    if (!stop && error_ == ERROR_SUCCESS && !Process(slot)) Fail(GetLastError());
    ReleaseSemaphore(free_.Get(), 1, nullptr);
    if (stop) return;
  }
}

// Each file is new: its folders are made first (never through a link below
// the install directory), whatever has its name is moved out of the way,
// and it is created afresh, so that no hard link or file pending deletion
// is written into.
bool FileWriterThread::Process(const Slot& slot) {
  switch (slot.kind) {
    case Kind::kBegin: {
      const std::wstring folder = slot.path.substr(0, slot.path.find_last_of(L"\\/") + 1);
      if (folder != lastFolder_) {
        if (!CreateDirectoryPath(slot.path, dir_)) return false;
        lastFolder_ = folder;
      }
      if (!FreeFileName(slot.path)) return false;
      file_.Reset(CreateFileW(slot.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
      return file_.Valid();
    }
    case Kind::kData: {
      DWORD written = 0;
      if (!WriteFile(file_.Get(), slot.data, static_cast<DWORD>(slot.length), &written, nullptr))
        return false;
      if (written == slot.length) return true;
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    case Kind::kEnd:
      file_.Reset();
      return true;
    case Kind::kStop:
      return true;
  }
  return true;
}
