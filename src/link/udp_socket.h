// CUdpSocket: a UDP socket served by the process's event loop, in broadcast, multicast or
// unicast mode as the remote address chooses. Every datagram it receives from another computer
// goes to its receiver; datagrams to send go out at once when the socket can take them, else
// wait in order until it is writable.
//
// Threads: Enter and Leave from any one thread at a time (the loop's own included); Write from
// any thread; the receiver is called on the loop's thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EventLoop;

class CUdpSocket {
 public:
  enum class Mode { kBroadcast, kMulticast, kUnicast };
  // Told each datagram: the sender's address (network order) and its bytes, valid during the
  // call only.
  using Receiver =
      std::function<void(std::uint32_t sender, const std::uint8_t* data, std::size_t len)>;

  CUdpSocket() = default;
  virtual ~CUdpSocket();  // Leave
  CUdpSocket(const CUdpSocket&) = delete;
  CUdpSocket& operator=(const CUdpSocket&) = delete;

  // The mode a remote address (host order) selects.
  static Mode ModeFor(std::uint32_t remoteAddress);

  // Before Enter: the local address (network order) to bind and to send multicast from. Without
  // it Enter takes the discovery default (DiscoveryLocalAddress).
  void SetLocalAddress(std::uint32_t networkOrder) { localAddress_ = networkOrder; }

  // Sets the socket up (bound, and joined in multicast mode, by the time Enter returns) and
  // starts serving it. receiver none: what arrives is discarded. False when there is no event
  // loop; a failing set-up is only written to the debug output (and nothing arrives).
  bool Enter(Receiver receiver, std::uint32_t remoteAddress, std::uint16_t port,
             std::uint32_t receiveSize);
  // Sends one datagram, or queues it (also before Enter). True when taken.
  bool Write(std::unique_ptr<char[]> data, std::uint32_t len);
  // Sends what is queued if the socket can take it now, then closes the socket and drops the
  // rest. A second Leave finds nothing to do.
  void Leave();

  // Network order; valid once Enter has returned.
  std::uint32_t LocalAddress() const { return localAddress_.value_or(0); }
  // The socket is set up and served ("UDP IO thread starting").
  bool Running() const { return running_; }

 private:
  struct Datagram {
    std::unique_ptr<char[]> data;
    std::uint32_t len = 0;
  };

  // On the loop.
  bool SetUpSocket();
  void OnReady(std::uint32_t events);
  bool ReadData();
  bool Flush();
  void WatchWritable(bool writable);
  void End();

  EventLoop* loop_ = nullptr;
  int fd_ = -1;
  Receiver receiver_;
  std::uint32_t remoteAddress_ = 0;            // host order
  std::optional<std::uint32_t> localAddress_;  // network order
  std::uint16_t port_ = 0;
  std::uint32_t receiveSize_ = 0;
  Mode mode_ = Mode::kUnicast;
  std::uint32_t destination_ = 0;  // network order: where every send goes
  std::atomic<bool> running_{false};
  bool entered_ = false;
  bool watchingWritable_ = false;
  std::vector<std::uint8_t> readBuffer_;
  std::deque<Datagram> outputQueue_;  // on the loop once entered
};
