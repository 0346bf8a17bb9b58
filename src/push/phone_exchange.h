// The phone exchange: read a phone's configuration block over one link, patch it with the
// chosen parts, write it back over a second link and commit, and record the outcome in the
// update log file. It drives the link thread only through its messages and the two link
// events, so it runs on the setting run's worker thread (never on the UI thread, which must
// stay free to serve the message boxes it shows).
#pragma once
#include <cstdint>
#include <string>

#include "link/link_config.h"
#include "platform/ui_host.h"

class CRj45Thread;
class UiHost;

// Results of UpdatePhoneSetting.
inline constexpr int kExchangeSuccess = 0;
inline constexpr int kExchangeLinkError = -1;    // read, write or commit failed
inline constexpr int kExchangeConfigError = -2;  // the encoder refused the row
inline constexpr int kExchangeNothingToDo = -3;  // no part chosen: read, nothing written
inline constexpr int kExchangeLogError = -4;     // update log file not there: nothing sent

class PhoneExchange {
 public:
  // The waits of a link: connection up, and each reply or acknowledgement.
  struct Timeouts {
    int connectMs = 2000;
    int replyMs = 10000;
  };
  PhoneExchange() = default;
  explicit PhoneExchange(Timeouts timeouts) : m_timeouts(timeouts) {}
  ~PhoneExchange() { CloseLink(); }
  PhoneExchange(const PhoneExchange&) = delete;
  PhoneExchange& operator=(const PhoneExchange&) = delete;

  void SetTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }

  // The whole exchange with the phone of phone-table row `row`, reached at peer. Returns one of
  // the results above.
  int UpdatePhoneSetting(int row, const LinkPeer& peer);
  // Where the next links connect.
  void SetPeer(const LinkPeer& peer) { m_peer = peer; }
  // Who shows the exchange's message boxes; none: they are not shown.
  void SetHost(UiHost* host) { m_pHost = host; }
  // Reads the 8192 bytes into block; true when all 64 replies came.
  bool ReadConfigBlock(std::uint8_t* block);
  // Writes the 8192 bytes of block and commits; true when every step was acknowledged.
  bool WriteConfigBlock(const std::uint8_t* block);
  // Starts a link thread to the peer and waits for its connection. Fails at once while a link
  // exists.
  bool OpenLink();
  // Ends the current link, if any, and waits until it is gone.
  void CloseLink();

 private:
  // Waits for one reply; on a time-out shows "tcp connection failed" and closes the link.
  bool WaitForReply();
  void Say(const std::string& text, MessageStyle style);

  Timeouts m_timeouts;
  LinkPeer m_peer;
  UiHost* m_pHost = nullptr;
  CRj45Thread* m_pLinkThread = nullptr;
};

// The exchange the setting run uses (one per process: the link events are process-wide).
PhoneExchange& ProcessPhoneExchange();
// ProcessPhoneExchange().UpdatePhoneSetting(row, peer).
int UpdatePhoneSetting(int row, const LinkPeer& peer);
