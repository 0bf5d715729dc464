#include "engine/NewFileQueue.h"

#include "engine/Extraction.h"
#include "engine/PathRules.h"

namespace {

// The thread only makes folders and opens files.
constexpr SIZE_T kThreadStackBytes = 64 * 1024;

bool CreateNewFile(const std::wstring& path, ScopedFile* file) {
  file->Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  return file->Valid();
}

}  // namespace

NewFileQueue::NewFileQueue(const std::wstring& dir, const std::vector<std::wstring>& names,
                           bool ahead)
    : dir_(dir), names_(names) {
  if (!ahead) return;
  freeSlots_.Reset(CreateSemaphoreW(nullptr, kFilesAhead, kFilesAhead, nullptr));
  readySlots_.Reset(CreateSemaphoreW(nullptr, 0, kFilesAhead, nullptr));
  if (!freeSlots_ || !readySlots_) return;
  // Without the thread, each file is created when it is taken.
  thread_.Reset(CreateThread(nullptr, kThreadStackBytes, &CreateAhead, this,
                             STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
}

NewFileQueue::~NewFileQueue() {
  if (!thread_) return;
  const DWORD error = GetLastError();
  InterlockedExchange(&stop_, 1);
  ReleaseSemaphore(freeSlots_.Get(), 1, nullptr);
  WaitForSingleObject(thread_.Get(), INFINITE);
  for (size_t number = taken_; number < created_; ++number) {
    Slot& slot = slots_[number % kFilesAhead];
    if (slot.file == INVALID_HANDLE_VALUE) continue;
    CloseHandle(slot.file);
    DeleteFileW((dir_ + names_[number]).c_str());
  }
  SetLastError(error);
}

DWORD WINAPI NewFileQueue::CreateAhead(void* queue) {
  static_cast<NewFileQueue*>(queue)->CreateAll();
  return 0;
}

// Fills the slots in turn; the first failure is the last slot filled, so
// that the worker meets it exactly where it would have created that file.
void NewFileQueue::CreateAll() {
  for (size_t number = 0; number < names_.size(); ++number) {
    WaitForSingleObject(freeSlots_.Get(), INFINITE);
    if (InterlockedCompareExchange(&stop_, 0, 0)) return;
    Slot& slot = slots_[number % kFilesAhead];
    ScopedFile file;
    slot.error = Create(number, &file) ? ERROR_SUCCESS : GetLastError();
    slot.file = file.Release();
    created_ = number + 1;
    ReleaseSemaphore(readySlots_.Get(), 1, nullptr);
    if (slot.error != ERROR_SUCCESS) return;
  }
}

bool NewFileQueue::Create(size_t number, ScopedFile* file) {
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
  return CreateNewFile(path, file) || (FreeFileName(path) && CreateNewFile(path, file));
}

bool NewFileQueue::Take(ScopedFile* file) {
  if (taken_ >= names_.size()) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  if (!thread_) return Create(taken_++, file);
  return TakeCreated(file);
}

bool NewFileQueue::TakeCreated(ScopedFile* file) {
  WaitForSingleObject(readySlots_.Get(), INFINITE);
  Slot& slot = slots_[taken_++ % kFilesAhead];
  if (slot.error != ERROR_SUCCESS) {
    SetLastError(slot.error);
    return false;
  }
  file->Reset(slot.file);
  slot.file = INVALID_HANDLE_VALUE;
  ReleaseSemaphore(freeSlots_.Get(), 1, nullptr);
  return true;
}
