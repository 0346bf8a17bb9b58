// The owner window of a CTcpSocket under test: a MessageTarget on a MessageThread of its own
// that answers WM_SOCKET_CONNECT with OnConnect and WM_SOCKET_CLOSE with Close, as the link's
// window does, and records every notification for the test thread to inspect.
#pragma once
#include <arpa/inet.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/tcp_socket.h"
#include "platform/event.h"
#include "platform/message_target.h"
#include "platform/message_thread.h"

namespace linktest {

inline constexpr UINT WM_TEST_RUN = 0x7001;  // lParam: std::function<void()>*

struct Notice {
  UINT msg;
  bool forCurrentSocket;
  std::string data;         // WM_SOCKET_DATA
  std::uint32_t value = 0;  // WM_SOCKET_CONNECT: OnConnect's result; CLOSE: lParam
};

class SocketOwner {
 public:
  SocketOwner() {
    thread_.OnThreadMessage(WM_TEST_RUN, [](WPARAM, LPARAM l) {
      (*reinterpret_cast<std::function<void()>*>(l))();
      return LRESULT{0};
    });
    wnd_.OnMessage(WM_SOCKET_CONNECT, [this](WPARAM w, LPARAM l) {
      bool current = w == socket_->Socket();
      std::uint32_t result = current ? socket_->OnConnect(l) : 0;
      Record(Notice{WM_SOCKET_CONNECT, current, {}, result});
      return LRESULT{0};
    });
    wnd_.OnMessage(WM_SOCKET_DATA, [this](WPARAM w, LPARAM l) {
      const WSABUF* b = reinterpret_cast<const WSABUF*>(l);
      Record(Notice{WM_SOCKET_DATA, w == socket_->Socket(), std::string(b->buf.get(), b->len)});
      return LRESULT{0};
    });
    wnd_.OnMessage(WM_SOCKET_CLOSE, [this](WPARAM w, LPARAM l) {
      bool current = w == socket_->Socket();
      if (current) socket_->Close();
      Record(Notice{WM_SOCKET_CLOSE, current, {}, static_cast<std::uint32_t>(l)});
      return LRESULT{0};
    });
    thread_.StartLoop();
    Run([this] {
      wnd_.Create();
      socket_ = std::make_unique<CTcpSocket>();
    });
  }
  ~SocketOwner() {
    Run([this] {
      socket_.reset();
      wnd_.Destroy();
    });
  }

  // Runs f on the owner's thread and waits for it.
  void Run(std::function<void()> f) {
    Event done;
    std::function<void()> job = [&] {
      f();
      done.Set();
    };
    thread_.PostThreadMessage(WM_TEST_RUN, 0, reinterpret_cast<LPARAM>(&job));
    done.Wait();
  }

  bool Call(std::uint32_t hostOrder, std::uint16_t port) {
    bool ok = false;
    Run([&] { ok = socket_->Call(htonl(hostOrder), wnd_.Handle(), port); });
    return ok;
  }
  bool Write(const std::string& bytes) {
    bool ok = false;
    Run([&] { ok = socket_->Write(bytes.data(), bytes.size()); });
    return ok;
  }
  CTcpSocket& socket() { return *socket_; }

  // Waits until a notice of kind msg has been recorded; returns a copy of all notices.
  bool WaitFor(UINT msg, int timeoutMs = 2000) {
    std::unique_lock lock(mutex_);
    return cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      for (const Notice& n : notices_)
        if (n.msg == msg) return true;
      return false;
    });
  }
  std::vector<Notice> Notices() {
    std::lock_guard lock(mutex_);
    return notices_;
  }
  // All data received for the current socket, concatenated.
  std::string Received() {
    std::string all;
    for (const Notice& n : Notices())
      if (n.msg == WM_SOCKET_DATA) all += n.data;
    return all;
  }

 private:
  void Record(Notice n) {
    std::lock_guard lock(mutex_);
    notices_.push_back(std::move(n));
    cond_.notify_all();
  }

  MessageThread thread_;
  MessageTarget wnd_;
  std::unique_ptr<CTcpSocket> socket_;
  std::mutex mutex_;
  std::condition_variable cond_;
  std::vector<Notice> notices_;
};

}  // namespace linktest
