// CSocketMain against a peer of the test's own on 127.0.0.1 (a listening
// socket on a port the system picks), run for real on Winsock and threads.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <process.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/CSocketMain.h"
#include "net/SocketConn.h"
#include "tests/net/LoopbackPeer.h"

namespace {

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(10);
  }
  return true;
}

// A client connected to its peer by dotted address.
class ConnectedClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(client.Init(L"127.0.0.1", peer.port()), 1);
    ASSERT_EQ(client.Start(), 1);
    ASSERT_NE(client.m_socket, INVALID_SOCKET);
    ASSERT_TRUE(peer.Accept());
  }

  void SendAndWait(unsigned int id, const std::string& text) {
    ASSERT_EQ(client.SendMsg(static_cast<int>(text.size()), text.data(), id), 1);
    ASSERT_EQ(peer.Receive(text.size()), Bytes(text.begin(), text.end()));
  }

  LoopbackPeer peer;
  CSocketMain client;
};

TEST_F(ConnectedClient, SendsCallerBytesAsTheyAre) {
  std::unique_ptr<MsgPacket> frame(new MsgPacket);
  frame->writeInt(0x01020304);
  frame->writeString("hi");
  ASSERT_EQ(client.SendMsg(frame->m_length, frame->m_data, 7), 1);
  EXPECT_EQ(peer.Receive(frame->m_length), (Bytes{1, 2, 3, 4, 0, 2, 'h', 'i'}));
}

// One stream holding every kind of frame: empty ones are skipped, id 0
// reaches RecvMsg as a 0 result, a frame too big for a packet is read and
// dropped, and every frame after them is still found where it starts.
TEST_F(ConnectedClient, ReceiveWorkerKeepsTheStreamInStep) {
  Bytes full(MsgPacket::kCapacity);
  for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<unsigned char>(i * 7);
  Bytes stream;
  for (const Bytes& frame :
       {Frame(5, {}, 8), Frame(6, {}, 3), Frame(77, {'Z'}), Frame(0, {'n', 'o'}),
        Frame(9, Bytes(65527, 0xEE), 65535), Frame(10, full), Frame(78, {'o', 'k'})}) {
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  peer.Send(stream);
  ASSERT_TRUE(WaitUntil([&] { return client.m_recvQueue.Count() == 4; }));

  unsigned int id = 0;
  unsigned short length = 0;
  std::vector<char> data(MsgPacket::kCapacity);
  ASSERT_EQ(client.RecvMsg(&id, &length, data.data()), 1);
  EXPECT_EQ(id, 77u);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(data[0], 'Z');

  id = 0xDEAD;
  length = 0xBEEF;
  data[0] = '#';
  EXPECT_EQ(client.RecvMsg(&id, &length, data.data()), 0);
  EXPECT_EQ(id, 0xDEADu);
  EXPECT_EQ(length, 0xBEEF);
  EXPECT_EQ(data[0], '#');

  ASSERT_EQ(client.RecvMsg(&id, &length, data.data()), 1);
  EXPECT_EQ(id, 10u);
  EXPECT_EQ(length, MsgPacket::kCapacity);
  EXPECT_TRUE(std::equal(full.begin(), full.end(), reinterpret_cast<unsigned char*>(data.data())));

  ASSERT_EQ(client.RecvMsg(&id, &length, data.data()), 1);
  EXPECT_EQ(id, 78u);
  EXPECT_EQ(std::string(data.data(), length), "ok");
  EXPECT_EQ(client.m_recvQueue.Count(), 0u);
}

// Id 10040 feeds the counter picked by m_failSelector: 0 after a success,
// +1 after a failure; every message with a length resets the selector.
TEST_F(ConnectedClient, FailCountersFollowSendsOfId10040) {
  client.m_failCountA = 5;
  client.m_failSelector = 2;
  SendAndWait(CSocketMain::kFailCountMsgId, "a");
  ASSERT_TRUE(WaitUntil([&] { return client.m_failSelector == 0; }));
  EXPECT_EQ(client.m_failCountA, 0);

  client.m_failCountB = 3;
  SendAndWait(CSocketMain::kFailCountMsgId, "b");
  ASSERT_TRUE(WaitUntil([&] { return client.m_failCountB == 0; }));

  client.m_failSelector = 2;
  SendAndWait(1, "c");
  ASSERT_TRUE(WaitUntil([&] { return client.m_failSelector == 0; }));
  EXPECT_EQ(client.m_failCountA, 0);

  peer.Reset();
  Sleep(300);
  client.SendMsg(1, "d", CSocketMain::kFailCountMsgId);
  ASSERT_TRUE(WaitUntil([&] { return client.m_failCountB == 1; }));
  EXPECT_EQ(client.m_conn->socket, INVALID_SOCKET);
  EXPECT_NE(client.m_socket, INVALID_SOCKET);  // broken, not stopped

  client.m_failSelector = 2;
  client.SendMsg(1, "e", CSocketMain::kFailCountMsgId);
  ASSERT_TRUE(WaitUntil([&] { return client.m_failCountA == 1; }));
  EXPECT_EQ(client.m_failSelector, 0);
  EXPECT_EQ(client.m_failCountB, 1);
}

// An empty message of id 10040 sends nothing and neither counts nor resets
// the selector: the message after it still feeds m_failCountA.
TEST_F(ConnectedClient, EmptyMessageLeavesSelectorAndCountersAlone) {
  client.m_failCountA = 4;
  client.m_failCountB = 6;
  client.m_failSelector = 2;
  ASSERT_EQ(client.SendMsg(0, "x", CSocketMain::kFailCountMsgId), 1);
  SendAndWait(CSocketMain::kFailCountMsgId, "y");
  ASSERT_TRUE(WaitUntil([&] { return client.m_failSelector == 0; }));
  EXPECT_EQ(client.m_failCountA, 0);
  EXPECT_EQ(client.m_failCountB, 6);
  EXPECT_TRUE(peer.Receive(1, 300).empty());
}

// Stop wakes and joins both workers: the receive worker blocked in recv and
// the send worker waiting for a message.
TEST_F(ConnectedClient, StopEndsBothWorkersPromptly) {
  HANDLE workers[2];
  HANDLE self = GetCurrentProcess();
  DuplicateHandle(self, client.m_sendThread->handle, self, &workers[0], SYNCHRONIZE, FALSE, 0);
  DuplicateHandle(self, client.m_recvThread->handle, self, &workers[1], SYNCHRONIZE, FALSE, 0);
  Sleep(200);  // both workers now wait: for a message, for bytes

  DWORD start = GetTickCount();
  client.Stop();
  DWORD elapsed = GetTickCount() - start;
  EXPECT_LT(elapsed, 2000u);
  EXPECT_EQ(WaitForMultipleObjects(2, workers, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(client.m_sendThread, nullptr);
  EXPECT_EQ(client.m_recvThread, nullptr);
  EXPECT_EQ(client.m_conn, nullptr);
  EXPECT_EQ(client.m_socket, INVALID_SOCKET);
  EXPECT_TRUE(client.m_host.empty());
  EXPECT_EQ(client.m_port, 0u);
  EXPECT_TRUE(peer.Receive(1, 2000).empty());  // the peer sees the close
  CloseHandle(workers[0]);
  CloseHandle(workers[1]);
}

// True when a send on s would take bytes now.
bool Writable(UINT_PTR s) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(static_cast<SOCKET>(s), &set);
  timeval now = {0, 0};
  return select(0, nullptr, &set, nullptr, &now) == 1;
}

// A peer that accepts and never reads, and a client with 40 full messages
// of id 10040 queued for it: once both socket buffers are full the send
// worker waits to send the next one.
class StalledPeer : public ::testing::Test {
 protected:
  static const unsigned int kMessages = 40;

  void SetUp() override {
    client.Init(L"127.0.0.1", peer.port());
    ASSERT_EQ(client.Start(), 1);
    ASSERT_TRUE(peer.Accept());
    std::vector<char> big(MsgPacket::kCapacity, 'q');
    for (unsigned int i = 0; i < kMessages; ++i)
      client.SendMsg(MsgPacket::kCapacity, big.data(), CSocketMain::kFailCountMsgId);
    // Full: the socket takes no more bytes while messages are still waiting,
    // so the worker is in (or about to enter) its send of the next one.
    ASSERT_TRUE(WaitUntil(
        [&] { return !Writable(client.m_socket) && client.m_sendQueue.Count() > 0; }, 20000));
  }

  LoopbackPeer peer{4096};
  CSocketMain client;
};

// Stop must end the waiting send worker at once rather than after the
// 10-second send time-out.
TEST_F(StalledPeer, StopIsPromptAndKeepsWhatWasNotBegun) {
  Sleep(300);  // past the worker's 100 ms pause, into the send

  DWORD start = GetTickCount();
  client.Stop();
  DWORD elapsed = GetTickCount() - start;
  std::printf("Stop with a peer that does not read took %lu ms\n",
              static_cast<unsigned long>(elapsed));
  EXPECT_LT(elapsed, 2000u);
  EXPECT_EQ(client.m_sendThread, nullptr);
  EXPECT_EQ(client.m_conn, nullptr);

  // What reached the peer tells what Stop cut: a message cut part-way is a
  // failed send and gone; one not begun, and every later one, is queued.
  const size_t received = peer.Receive(kMessages * MsgPacket::kCapacity).size();
  const size_t begun = (received + MsgPacket::kCapacity - 1) / MsgPacket::kCapacity;
  const bool cut = received % MsgPacket::kCapacity != 0;
  std::printf("the peer got %u bytes: %u messages begun, the last %s\n",
              static_cast<unsigned>(received), static_cast<unsigned>(begun),
              cut ? "cut" : "whole");
  EXPECT_EQ(kMessages - begun, client.m_sendQueue.Count());
  EXPECT_EQ(cut ? 1 : 0, client.m_failCountB);
}

// Left so: once the socket has taken nothing for the 10-second send
// time-out, the send fails (and counts) and the connection is broken.
TEST_F(StalledPeer, SendGivesUpAfterTenSeconds) {
  const DWORD stalled = GetTickCount();
  ASSERT_TRUE(WaitUntil([&] { return client.m_failCountB == 1; }, 16000))
      << "the send still waits after 16 s";
  const DWORD elapsed = GetTickCount() - stalled;
  std::printf("the send gave up %lu ms after the socket filled\n",
              static_cast<unsigned long>(elapsed));
  EXPECT_GE(elapsed, 9000u);
  EXPECT_EQ(client.m_conn->socket, INVALID_SOCKET);
  EXPECT_NE(client.m_socket, INVALID_SOCKET);  // broken, not stopped
}

// A peer that starts reading late and then takes a few bytes per recv:
// the client's socket fills, its sends go out in pieces, and every byte of
// every message still arrives once and in order.
TEST(SocketClient, MessagesSentInPiecesArriveByteForByte) {
  LoopbackPeer peer(4096);
  CSocketMain client;
  client.Init(L"127.0.0.1", peer.port());
  ASSERT_EQ(client.Start(), 1);
  ASSERT_TRUE(peer.Accept());
  Bytes expected;
  unsigned int seed = 12345;
  for (unsigned int id = 1; id <= 10; ++id) {
    std::vector<char> data(MsgPacket::kCapacity);
    for (char& c : data) {
      seed = seed * 1103515245u + 12345u;
      c = static_cast<char>(seed >> 24);
    }
    ASSERT_EQ(client.SendMsg(static_cast<int>(data.size()), data.data(), id), 1);
    expected.insert(expected.end(), data.begin(), data.end());
  }
  Sleep(500);  // both sides' buffers fill before the peer reads a byte

  const Bytes got = peer.Receive(expected.size(), 5000, 61);
  size_t same = 0;
  while (same < got.size() && same < expected.size() && got[same] == expected[same]) ++same;
  EXPECT_EQ(expected.size(), got.size());
  EXPECT_EQ(expected.size(), same) << "first wrong byte at " << same;
  EXPECT_EQ(0u, client.m_sendQueue.Count());
}



TEST(SocketClient, DestroyingARunningClientEndsItsWorkers) {
  LoopbackPeer peer;
  std::unique_ptr<CSocketMain> client(new CSocketMain);
  client->Init(L"127.0.0.1", peer.port());
  ASSERT_EQ(client->Start(), 1);
  ASSERT_TRUE(peer.Accept());
  client->SendMsg(3, "abc", 1);
  ASSERT_EQ(peer.Receive(3), (Bytes{'a', 'b', 'c'}));
  client->SendMsg(3, "xyz", 1);  // may still be queued at destruction
  HANDLE workers[2];
  HANDLE self = GetCurrentProcess();
  DuplicateHandle(self, client->m_sendThread->handle, self, &workers[0], SYNCHRONIZE, FALSE, 0);
  DuplicateHandle(self, client->m_recvThread->handle, self, &workers[1], SYNCHRONIZE, FALSE, 0);

  DWORD start = GetTickCount();
  client.reset();
  EXPECT_LT(GetTickCount() - start, 2000u);
  EXPECT_EQ(WaitForMultipleObjects(2, workers, TRUE, 0), WAIT_OBJECT_0);
  CloseHandle(workers[0]);
  CloseHandle(workers[1]);
}

// Only names with ".com", ".net" or ".cn" are looked up; "localhost" is
// parsed as an address, is none, and no attempt reaches the listening peer.
TEST(SocketClient, NameWithoutDomainSuffixFailsEveryAttempt) {
  LoopbackPeer peer;
  CSocketMain client;
  client.Init(L"localhost", peer.port());
  DWORD start = GetTickCount();
  EXPECT_EQ(client.Start(), 0);
  std::printf("Start with \"localhost\" failed after %lu ms\n",
              static_cast<unsigned long>(GetTickCount() - start));
  EXPECT_EQ(client.m_socket, INVALID_SOCKET);
  EXPECT_EQ(client.m_sendThread, nullptr);
  EXPECT_EQ(client.m_recvThread, nullptr);
  EXPECT_FALSE(peer.HasPendingConnection(0));
  client.Stop();
  EXPECT_EQ(client.m_conn, nullptr);
}

// A refused connection is known at once; the three attempts do not each
// wait out the 5-second limit.
TEST(SocketClient, RefusedConnectionFailsWithoutWaitingOutTheLimit) {
  unsigned int closedPort;
  {
    LoopbackPeer gone;
    closedPort = gone.port();
  }
  LoopbackPeer keepWinsock;
  CSocketMain client;
  client.Init(L"127.0.0.1", closedPort);
  DWORD start = GetTickCount();
  EXPECT_EQ(client.Start(), 0);
  EXPECT_LT(GetTickCount() - start, 5000u);
  EXPECT_EQ(client.m_socket, INVALID_SOCKET);
}

TEST(SocketClient, MessagesQueuedWhileStoppedAreSentAfterStartButLengthZeroIsNot) {
  LoopbackPeer peer;
  CSocketMain client;
  EXPECT_EQ(client.SendMsg(0, "x", 1), 1);
  EXPECT_EQ(client.SendMsg(3, "abc", 2), 1);
  client.Init(L"127.0.0.1", peer.port());
  ASSERT_EQ(client.Start(), 1);
  ASSERT_TRUE(peer.Accept());
  EXPECT_EQ(peer.Receive(4, 500), (Bytes{'a', 'b', 'c'}));
}

const int kNoMessage = 256;
const int kStillWaiting = -1;

unsigned __stdcall TakeFirstByte(void* arg) {
  std::unique_ptr<QueuedMsg> msg(static_cast<MsgQueue*>(arg)->Take());
  return msg ? static_cast<unsigned char>(msg->data[0]) : kNoMessage;
}

// Takes one message on a thread of its own, so that a missing count cannot
// hang the test: the message's first byte, kNoMessage for a count without a
// message, or kStillWaiting after waitMs (a message inserted into the queue
// then ends the wait, which this waits for).
int TakeWithin(MsgQueue& queue, DWORD waitMs) {
  HANDLE taker =
      reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, TakeFirstByte, &queue, 0, nullptr));
  if (!taker) return kNoMessage;
  DWORD code = static_cast<DWORD>(kStillWaiting);
  if (WaitForSingleObject(taker, waitMs) == WAIT_OBJECT_0) {
    GetExitCodeThread(taker, &code);
  } else {
    queue.Insert(0, "", 0);
    WaitForSingleObject(taker, INFINITE);
  }
  CloseHandle(taker);
  return static_cast<int>(code);
}

// Stop may come at any point of the send worker's cycle, also before the
// worker has looked at the queue: a message it had not begun to send stays
// at the head of the queue for the next Start, uncounted, and the queue's
// semaphore keeps exactly one count per stored message.
TEST(SocketClient, StartAndStopAtOnceKeepEveryQueuedMessage) {
  LoopbackPeer peer;
  CSocketMain client;
  const int kCycles = 100;
  Bytes delivered;
  for (int i = 0; i < kCycles; ++i) {
    const char byte = static_cast<char>(i);
    ASSERT_EQ(client.SendMsg(1, &byte, CSocketMain::kFailCountMsgId), 1);
    client.Init(L"127.0.0.1", peer.port());
    ASSERT_EQ(client.Start(), 1) << "cycle " << i;
    client.Stop();
    ASSERT_TRUE(peer.Accept()) << "cycle " << i;
    const Bytes got = peer.Receive(kCycles, 2000);  // up to the close
    delivered.insert(delivered.end(), got.begin(), got.end());
  }
  EXPECT_EQ(0, client.m_failCountB) << "a message was counted as a failed send";

  Bytes all = delivered;
  const unsigned int held = client.m_sendQueue.Count();
  for (unsigned int i = 0; i < held; ++i) {
    const int first = TakeWithin(client.m_sendQueue, 2000);
    ASSERT_NE(kNoMessage, first) << "a count on the semaphore without a message";
    ASSERT_NE(kStillWaiting, first) << "a stored message without its count";
    all.push_back(static_cast<unsigned char>(first));
  }
  Bytes expected;
  for (int i = 0; i < kCycles; ++i) expected.push_back(static_cast<unsigned char>(i));
  EXPECT_EQ(expected, all) << delivered.size() << " delivered, " << held << " kept";
  EXPECT_EQ(kStillWaiting, TakeWithin(client.m_sendQueue, 300))
      << "a count on the semaphore without a message";
}

TEST(SocketClient, SendMsgRefusesNullAndOversizedData) {
  CSocketMain client;
  std::vector<char> exact(MsgPacket::kCapacity, 'm');
  EXPECT_EQ(client.SendMsg(1, nullptr, 1), 0);
  EXPECT_EQ(client.SendMsg(MsgPacket::kCapacity + 1, exact.data(), 1), 0);
  EXPECT_EQ(client.SendMsg(-1, exact.data(), 1), 0);
  EXPECT_EQ(client.m_sendQueue.Count(), 0u);
  EXPECT_EQ(client.SendMsg(MsgPacket::kCapacity, exact.data(), 1), 1);
  EXPECT_EQ(client.m_sendQueue.Count(), 1u);
}

// The 513th message is dropped, SendMsg still returns 1, and the ring keeps
// order across its wrap.
TEST(SocketClient, QueueHoldsAtMost512Messages) {
  CSocketMain client;
  for (unsigned int id = 1; id <= 513; ++id) {
    char byte = static_cast<char>(id);
    EXPECT_EQ(client.SendMsg(1, &byte, id), 1);
  }
  EXPECT_EQ(client.m_sendQueue.Count(), 512u);
  for (unsigned int id = 1; id <= 512; ++id) {
    std::unique_ptr<QueuedMsg> msg(client.m_sendQueue.Take());
    ASSERT_TRUE(msg);
    ASSERT_EQ(msg->id, id);
  }
  char byte = 1;
  client.SendMsg(1, &byte, 600);
  std::unique_ptr<QueuedMsg> msg(client.m_sendQueue.Take());
  EXPECT_EQ(msg->id, 600u);
}

TEST(SocketClient, StopOnANeverStartedClientClearsHostAndPort) {
  CSocketMain client;
  EXPECT_EQ(client.Init(L"peer.example", 4000), 1);
  client.Stop();
  EXPECT_TRUE(client.m_host.empty());
  EXPECT_EQ(client.m_port, 0u);
  EXPECT_EQ(client.Init(nullptr, 1), 1);
  EXPECT_TRUE(client.m_host.empty());
}

}  // namespace
