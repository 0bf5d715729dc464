// MsgQueue: a bounded, thread-safe ring of heap copies of QueuedMsg, with a
// counting semaphore that holds one count per message that can be taken.
// Any number of threads may insert and take; the oldest message can also
// be worked on in place (WaitOldest) by a queue's only consumer.
#pragma once

#include <windows.h>

#include "net/MsgPacket.h"

struct QueuedMsg {
  unsigned int id;
  unsigned short length;
  char data[MsgPacket::kCapacity];  // the first `length` bytes are the message
};

class MsgQueue {
 public:
  enum { kCapacity = 512, kSlots = kCapacity + 1 };

  // Ends the process with exit code -1 when the semaphore cannot be made.
  MsgQueue();
  // Releases every message still held.
  ~MsgQueue();

  // Stores a copy of the message unless 512 are held or memory is short;
  // returns whether it was stored.  length must not exceed the data capacity.
  bool Insert(unsigned int id, const char* data, unsigned short length);

  // Waits without time-out and hands over the oldest message (the caller
  // deletes it); null only if a count had no message behind it.
  QueuedMsg* Take();

  // For a queue with a single consumer: waits for a message or for `stop`
  // (a manual-reset event) and returns the oldest message, which stays in
  // the queue and in its place until RemoveOldest or KeepOldest; null once
  // `stop` is set.  Messages inserted meanwhile queue up behind it.
  QueuedMsg* WaitOldest(HANDLE stop);
  // Deletes the message WaitOldest returned.
  void RemoveOldest();
  // Leaves the message WaitOldest returned at the head, ready to be taken
  // again (its count goes back on the semaphore).
  void KeepOldest();

  unsigned int Count();

 private:
  MsgQueue(const MsgQueue&) = delete;
  MsgQueue& operator=(const MsgQueue&) = delete;

  QueuedMsg** m_slots;
  unsigned int m_read;
  unsigned int m_write;
  HANDLE m_ready;
  CRITICAL_SECTION m_lock;
};
