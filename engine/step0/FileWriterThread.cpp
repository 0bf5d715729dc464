#include "engine/step0/FileWriterThread.h"

#include <new>

#include "engine/step0/Extraction.h"
#include "engine/step0/PathRules.h"

namespace {

// The thread only makes folders and files and writes them.
constexpr SIZE_T kThreadStackBytes = 64 * 1024;

}  // namespace

FileWriterThread::FileWriterThread(const std::wstring& dir,
                                   const std::vector<std::wstring>& names)
    : dir_(dir), names_(names), queue_(new (std::nothrow) Step[kQueueLength]) {
  if (!queue_) return;
  freeSteps_.Reset(CreateSemaphoreW(nullptr, kQueueLength, kQueueLength, nullptr));
  readySteps_.Reset(CreateSemaphoreW(nullptr, 0, kQueueLength, nullptr));
  synced_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!freeSteps_ || !readySteps_ || !synced_) return;
  // Without the thread, each step is done when it is handed over.
  thread_.Reset(CreateThread(nullptr, kThreadStackBytes, &Run, this,
                             STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
}

FileWriterThread::~FileWriterThread() {
  const DWORD error = GetLastError();
  Finish();
  SetLastError(error);
}

bool FileWriterThread::BeginFile(uint32_t number) { return Hand({Kind::kBegin, number, nullptr, 0}); }

bool FileWriterThread::Write(const uint8_t* data, size_t length) {
  return Hand({Kind::kWrite, 0, data, length});
}

bool FileWriterThread::EndFile() { return Hand({Kind::kEnd, 0, nullptr, 0}); }

void FileWriterThread::WaitForAll() {
  if (thread_ && Hand({Kind::kSync, 0, nullptr, 0}))
    WaitForSingleObject(synced_.Get(), INFINITE);
}

bool FileWriterThread::Finish() {
  if (thread_) {
    Hand({Kind::kQuit, 0, nullptr, 0});
    WaitForSingleObject(thread_.Get(), INFINITE);
    thread_.Reset();
  }
  file_.Reset();
  if (!Failed()) return true;
  SetLastError(error_);
  return false;
}

DWORD FileWriterThread::error() const { return Failed() ? error_ : ERROR_SUCCESS; }

bool FileWriterThread::Failed() const {
  return InterlockedCompareExchange(const_cast<volatile LONG*>(&failed_), 0, 0) != 0;
}

// A step for the thread.  After a failure only the ones that end a wait
// are still handed over: the thread does no other.
bool FileWriterThread::Hand(const Step& step) {
  const bool control = step.kind == Kind::kSync || step.kind == Kind::kQuit;
  if (Failed() && !control) return false;
  if (!thread_) return control || Do(step);
  WaitForSingleObject(freeSteps_.Get(), INFINITE);
  queue_[handed_++ % kQueueLength] = step;
  ReleaseSemaphore(readySteps_.Get(), 1, nullptr);
  return true;
}

DWORD WINAPI FileWriterThread::Run(void* writer) {
  static_cast<FileWriterThread*>(writer)->RunSteps();
  return 0;
}

void FileWriterThread::RunSteps() {
  for (LONG taken = 0;; ++taken) {
    WaitForSingleObject(readySteps_.Get(), INFINITE);
    const Step step = queue_[taken % kQueueLength];
    ReleaseSemaphore(freeSteps_.Get(), 1, nullptr);
    switch (step.kind) {
      case Kind::kQuit: return;
      case Kind::kSync: SetEvent(synced_.Get()); break;
      default:
        if (!Failed()) Do(step);
        break;
    }
  }
}

// One step; a failure is kept, with its last-error value, and ends the
// writing.
bool FileWriterThread::Do(const Step& step) {
  bool done = true;
  DWORD written = 0;
  switch (step.kind) {
    case Kind::kBegin: done = CreateFileOf(step.number); break;
    case Kind::kWrite:
      done = WriteFile(file_.Get(), step.data, static_cast<DWORD>(step.length), &written, nullptr);
      if (done && written != step.length) {
        SetLastError(ERROR_DISK_FULL);
        done = false;
      }
      break;
    case Kind::kEnd: file_.Reset(); break;
    default: break;
  }
  if (!done) {
    error_ = GetLastError();
    InterlockedExchange(&failed_, 1);
  }
  return done;
}

bool FileWriterThread::CreateFileOf(uint32_t number) {
  if (number >= names_.size()) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  const std::wstring path = dir_ + names_[number];
  if (!FitsPathBuffer(path)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // Records come folder by folder more often than not: a folder made (and
  // checked) for the previous file needs no second look.
  const std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
  if (folder != lastFolder_) {
    if (!CreateDirectoryPath(path, dir_)) return false;
    lastFolder_ = folder;
  }
  // A new file: never a write into a file that a hard link shares or that
  // another process is about to delete.  Whatever has the name is moved
  // out of the way first (a fresh installation finds nothing).
  const auto createNew = [&] {
    file_.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    return file_.Valid();
  };
  return createNew() || (FreeFileName(path) && createNew());
}
