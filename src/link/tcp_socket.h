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
  bool HasQueued() const { return !outputQueue_.empty(); }

  bool Connecting() const { return state_ == State::kConnecting; }
  bool Connected() const { return state_ == State::kConnected; }
  std::uint32_t PeerAddress() const { return peerAddress_; }
  const std::string& PeerText() const { return peerText_; }
  std::size_t BufferSize() const { return bufferSize_; }
  std::size_t ReadSize() const { return bufferSize_ - 1; }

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

  EventLoop& loop_;
  const std::size_t bufferSize_;
  State state_ = State::kIdle;
  int fd_ = -1;
  std::uint32_t peerAddress_ = 0;  // network byte order
  std::string peerText_;
  Owner* owner_ = nullptr;
  std::uint16_t port_ = 0;
  bool watchingWritable_ = false;
  bool shared_ = false;  // a second descriptor is out
  std::vector<std::uint8_t> readBuffer_;
  std::deque<std::vector<std::uint8_t>> outputQueue_;
  std::size_t headSent_ = 0;  // bytes of the queue's head already sent
};
