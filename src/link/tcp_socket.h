// CTcpSocket: one TCP connection from the tool to one phone, served by the process's event
// loop. It connects without blocking; the loop then tells its owner that the connect is done
// (or why it failed), hands it each chunk received (at most one byte less than the data buffer
// capacity), and tells it when the peer or an error ended the connection. Data to send goes
// out at once when the socket can take it, else waits in order in the output queue until the
// socket is writable again.
//
// Threads: every function, and every call to the owner, on the event loop's thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "link/link_errors.h"

class EventLoop;

class CTcpSocket {
 public:
  // Told, on the loop's thread, what becomes of the connection.
  class Owner {
   public:
    // The connect is done: kNone when the connection is up.
    virtual void OnSocketConnect(ConnectError error) = 0;
    // One received chunk; the bytes are valid during the call only.
    virtual void OnSocketData(const std::uint8_t* data, std::size_t len) = 0;
    // The peer closed the connection or an error ended it (never after Hangup or Close).
    virtual void OnSocketClose() = 0;

   protected:
    ~Owner() = default;
  };

  // Uses the data buffer capacity of this program's link variant (link_config.h).
  explicit CTcpSocket(EventLoop& loop);
  virtual ~CTcpSocket();
  CTcpSocket(const CTcpSocket&) = delete;
  CTcpSocket& operator=(const CTcpSocket&) = delete;

  // Starts connecting to peerAddress (network byte order) on port (0 means 8739); owner is told
  // the outcome. True when the connect is under way.
  bool Call(std::uint32_t peerAddress, Owner* owner, std::uint16_t port);
  // Sends len bytes, or queues them behind what waits already (also while connecting). False,
  // with nothing queued, when there is no connection under way or up, or when len exceeds the
  // data buffer capacity.
  bool Write(const void* data, std::size_t len);
  // Ends the connection from this side; the owner is not told.
  void Hangup();
  // Releases the socket and the queue; a second Close finds nothing to release.
  void Close();

  // A second descriptor of the connected socket, for a caller that sends on it itself; the
  // caller closes it. Close then shuts the connection down, so that it ends here all the same.
  // -1 when there is no connection.
  int ShareForSending();
  bool HasQueued() const { return !m_outputQueue.empty(); }

  bool Connecting() const { return m_state == State::kConnecting; }
  bool Connected() const { return m_state == State::kConnected; }
  std::uint32_t PeerAddress() const { return m_ulPeerAddress; }
  const std::string& PeerText() const { return m_strPeer; }
  std::size_t BufferSize() const { return m_nBufferSize; }
  std::size_t ReadSize() const { return m_nBufferSize - 1; }

 private:
  enum class State { kIdle, kConnecting, kConnected };

  void OnReady(std::uint32_t events);
  void OnConnectDone();
  // False when the connection ended (and the owner was told).
  bool ReadChunk();
  bool Flush();
  void WatchWritable(bool writable);
  // The peer or an error ended the connection: close it, then tell the owner.
  void End();

  EventLoop& m_loop;
  const std::size_t m_nBufferSize;
  State m_state = State::kIdle;
  int m_fd = -1;
  std::uint32_t m_ulPeerAddress = 0;  // network byte order
  std::string m_strPeer;
  Owner* m_pOwner = nullptr;
  std::uint16_t m_nPort = 0;
  bool m_bWatchingWritable = false;
  bool m_bShared = false;  // a second descriptor is out
  std::vector<std::uint8_t> m_readBuffer;
  std::deque<std::vector<std::uint8_t>> m_outputQueue;
  std::size_t m_nHeadSent = 0;  // bytes of the queue's head already sent
};
