// The owner of a CTcpSocket under test: the socket lives on an event loop of the test's own,
// and every notice the socket gives its owner is recorded for the test thread to inspect.
#pragma once
#include <arpa/inet.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/event_loop.h"
#include "link/tcp_socket.h"
#include "platform/event.h"

namespace linktest {

enum class NoticeKind { kConnect, kData, kClose };

struct Notice {
  NoticeKind kind;
  std::string data;                          // kData
  ConnectError error = ConnectError::kNone;  // kConnect
};

class SocketOwner final : private CTcpSocket::Owner {
 public:
  SocketOwner() {
    Run([this] { socket_ = std::make_unique<CTcpSocket>(loop_); });
  }
  ~SocketOwner() {
    Run([this] { socket_.reset(); });
  }

  // Runs f on the loop's thread and waits for it.
  void Run(const std::function<void()>& f) {
    Event done;
    loop_.Post([&] {
      f();
      done.Set();
    });
    done.Wait();
  }

  bool Call(std::uint32_t hostOrder, std::uint16_t port) {
    bool ok = false;
    Run([&] { ok = socket_->Call(htonl(hostOrder), this, port); });
    return ok;
  }
  bool Write(const std::string& bytes) {
    bool ok = false;
    Run([&] { ok = socket_->Write(bytes.data(), bytes.size()); });
    return ok;
  }
  CTcpSocket& socket() { return *socket_; }

  // Waits until a notice of kind has been recorded.
  bool WaitFor(NoticeKind kind, int timeoutMs = 2000) {
    std::unique_lock lock(mutex_);
    return cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      for (const Notice& n : notices_)
        if (n.kind == kind) return true;
      return false;
    });
  }
  std::vector<Notice> Notices() {
    std::lock_guard lock(mutex_);
    return notices_;
  }
  // All data received, concatenated.
  std::string Received() {
    std::string all;
    for (const Notice& n : Notices())
      if (n.kind == NoticeKind::kData) all += n.data;
    return all;
  }

 private:
  void OnSocketConnect(ConnectError error) override {
    Record(Notice{NoticeKind::kConnect, {}, error});
  }
  void OnSocketData(const std::uint8_t* data, std::size_t len) override {
    Record(Notice{NoticeKind::kData, std::string(reinterpret_cast<const char*>(data), len),
                  ConnectError::kNone});
  }
  void OnSocketClose() override { Record(Notice{NoticeKind::kClose, {}, ConnectError::kNone}); }

  void Record(Notice n) {
    std::lock_guard lock(mutex_);
    notices_.push_back(std::move(n));
    cond_.notify_all();
  }

  EventLoop loop_;
  std::unique_ptr<CTcpSocket> socket_;
  std::mutex mutex_;
  std::condition_variable cond_;
  std::vector<Notice> notices_;
};

}  // namespace linktest
