// The simulated phones: one listener per phone address, the sessions they accept, the fault
// modes that bend each reply, and the reboot after a firmware image. Everything runs on the
// event loop's thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "event_loop.h"
#include "options.h"
#include "phone_store.h"
#include "session_protocol.h"

namespace phonesim {

class Simulator {
 public:
  Simulator(EventLoop& loop, Options options);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Prepares every phone's folder and opens every listener; false with a reason otherwise.
  bool Start(std::string& error);

  // Records the sessions still open as interrupted and closes every socket.
  void Shutdown();

 private:
  struct Phone;
  struct Session;
  struct Piece {
    EventLoop::Clock::time_point due;
    std::vector<std::uint8_t> bytes;
    std::size_t sent = 0;
    bool endsReply = false;
    bool firmwareEnd = false;
  };

  bool OpenListener(Phone& phone, std::string& error);
  void CloseListener(Phone& phone);
  void Accept(Phone& phone);
  void OnSession(std::uint64_t id, std::uint32_t events);
  void Queue(Session& session, std::vector<Reply>& replies);
  void Pump(std::uint64_t id);
  void Reboot(Phone& phone);
  void Reopen(Phone& phone);
  // Whether the phone's reply faults bend this session (they may be for reads or writes only).
  bool Bends(const Session& session) const;
  // Resets the connection once the client has every byte sent so far.
  void ResetSession(std::uint64_t id);
  // Ends a session and records it; `outcome` overrides what the protocol says, if given. With
  // reset the connection ends with an RST instead of a FIN.
  void EndSession(std::uint64_t id, const char* outcome, bool reset = false);

  EventLoop& loop_;
  Options options_;
  std::vector<std::unique_ptr<Phone>> phones_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Session>> sessions_;
  std::uint64_t nextSession_ = 1;
};

}  // namespace phonesim
