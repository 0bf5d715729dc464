// The send and receive workers of CSocketMain.  The receive worker polls
// m_socket once per cycle, the send worker waits on the connection's stop
// event; both leave their loop once Stop has run, and neither is ever
// terminated from outside.
#include "net/SocketConn.h"

#include <memory>

#include "net/CSocketMain.h"

namespace {

const DWORD kCyclePauseMs = 100;
const DWORD kIoTimeoutMs = 10000;  // the send and receive time-outs
const unsigned int kHeaderBytes = 8;

// m_socket and the connection's socket are shared with other threads
// without a lock; read them fresh every time.
SOCKET Fresh(const volatile UINT_PTR& value) { return static_cast<SOCKET>(value); }

enum Direction { kToRead, kToWrite };

// Waits until s can be read (bytes or its end) or written.  The wait is cut
// into short slices so that a worker sees Stop promptly: neither a blocked
// recv nor a blocked send is woken reliably by shutdown or closesocket from
// another thread.  After the I/O time-out it gives up, as a timed-out recv
// or send would.
bool WaitReady(SOCKET s, Direction direction, const volatile UINT_PTR& running) {
  for (DWORD waited = 0; waited < kIoTimeoutMs; waited += kCyclePauseMs) {
    if (Fresh(running) == INVALID_SOCKET) return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval slice = {0, static_cast<long>(kCyclePauseMs) * 1000};
    int ready = direction == kToRead ? select(0, &set, nullptr, nullptr, &slice)
                                     : select(0, nullptr, &set, nullptr, &slice);
    if (ready != 0) return ready > 0;
  }
  return false;
}

// The socket is non-blocking: a call may still find nothing to do after
// select said it could, and then simply waits again.
bool WouldBlock(int result) { return result == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK; }

bool Stopped(const volatile UINT_PTR& running) { return Fresh(running) == INVALID_SOCKET; }

enum SendOutcome {
  kSendDone,
  kSendFailed,       // an error or the time-out, possibly after some bytes
  kSendInterrupted,  // Stop came before the first byte: the stream is untouched
};

// Sends all bytes, each piece once the socket can take it, so that Stop
// ends the wait however long the peer leaves its side full.  A send error,
// the send time-out, or Stop once part of the message has gone ends the
// connection for good: the socket is shut down and marked invalid in the
// record (m_socket keeps the handle so that Stop closes it after both
// workers have left).  Stop before the first byte breaks nothing.
SendOutcome SendAll(SocketConn* conn, const volatile UINT_PTR& running, const char* data,
                    int count) {
  if (Stopped(running)) return kSendInterrupted;
  SOCKET s = Fresh(conn->socket);
  if (s == INVALID_SOCKET) return kSendFailed;
  bool begun = false;
  while (count > 0) {
    int sent = 0;
    if (WaitReady(s, kToWrite, running)) {
      sent = send(s, data, count, 0);
      if (WouldBlock(sent)) continue;
    }
    if (sent <= 0) {
      if (!begun && Stopped(running)) return kSendInterrupted;
      shutdown(s, SD_BOTH);
      conn->socket = INVALID_SOCKET;
      return kSendFailed;
    }
    begun = true;
    data += sent;
    count -= sent;
  }
  return kSendDone;
}

// Receives exactly count bytes; false on a closed connection, an error, the
// receive time-out or Stop (what arrived is then discarded by the caller).
bool RecvExact(SOCKET s, const volatile UINT_PTR& running, char* out, unsigned int count) {
  while (count > 0) {
    if (!WaitReady(s, kToRead, running)) return false;
    int got = recv(s, out, static_cast<int>(count), 0);
    if (WouldBlock(got)) continue;
    if (got <= 0) return false;
    out += got;
    count -= static_cast<unsigned int>(got);
  }
  return true;
}

// Reads and throws away count bytes in pieces of the scratch buffer, so the
// next header is read where the peer put it.
bool RecvDiscard(SOCKET s, const volatile UINT_PTR& running, char* scratch,
                 unsigned int scratchBytes, unsigned int count) {
  while (count > 0) {
    unsigned int piece = count < scratchBytes ? count : scratchBytes;
    if (!RecvExact(s, running, scratch, piece)) return false;
    count -= piece;
  }
  return true;
}

}  // namespace

// The message being sent stays at the head of the queue until its send is
// over, so that Stop before its first byte leaves it there, uncounted, for
// the next Start; a message cut off part-way is a failed send.
int CSocketMain::RunSendThread() {
  if (Fresh(m_socket) == INVALID_SOCKET) return 0;
  HANDLE stopped = m_conn->stopped;
  int result = 0;
  while (QueuedMsg* msg = m_sendQueue.WaitOldest(stopped)) {
    if (msg->length != 0) {
      const SendOutcome outcome = SendAll(m_conn, m_socket, msg->data, msg->length);
      if (outcome == kSendInterrupted) {
        m_sendQueue.KeepOldest();
        break;
      }
      result = outcome == kSendDone ? 1 : 0;
      if (msg->id == kFailCountMsgId) {
        int& counter = m_failSelector == 2 ? m_failCountA : m_failCountB;
        counter = result ? 0 : counter + 1;
      }
      m_failSelector = 0;
    }
    m_sendQueue.RemoveOldest();
    WaitForSingleObject(stopped, kCyclePauseMs);  // the pause, cut short by Stop
  }
  return result;
}

// One frame per cycle: 8-byte header (two unused fields, message id, frame
// length including the header), then the body.  Frames of 8 bytes or less
// carry nothing; frames whose body exceeds a packet are read and dropped.
int CSocketMain::RunRecvThread() {
  if (Fresh(m_socket) == INVALID_SOCKET) return 0;
  std::unique_ptr<MsgPacket> header(new (std::nothrow) MsgPacket);
  std::unique_ptr<MsgPacket> body(new (std::nothrow) MsgPacket);
  if (!header || !body) return 0;
  do {
    SOCKET s = Fresh(m_conn->socket);
    if (s == INVALID_SOCKET) {
      Sleep(kCyclePauseMs);
      continue;
    }
    if (RecvExact(s, m_socket, header->m_data, kHeaderBytes)) {
      header->m_length = kHeaderBytes;
      header->m_position = 0;
      header->readUshort();
      header->readUshort();
      unsigned int msgId = header->readUshort();
      unsigned int frameBytes = header->readUshort();
      if (frameBytes > kHeaderBytes) {
        unsigned int bodyBytes = frameBytes - kHeaderBytes;
        if (bodyBytes > MsgPacket::kCapacity) {
          RecvDiscard(s, m_socket, body->m_data, MsgPacket::kCapacity, bodyBytes);
        } else if (RecvExact(s, m_socket, body->m_data, bodyBytes)) {
          m_recvQueue.Insert(msgId, body->m_data, static_cast<unsigned short>(bodyBytes));
        }
      }
    }
    Sleep(kCyclePauseMs);
  } while (Fresh(m_socket) != INVALID_SOCKET);
  return 0;
}
