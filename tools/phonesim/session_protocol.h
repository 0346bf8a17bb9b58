// The phone's side of one TCP session on the configuration port, without any I/O: bytes in,
// replies out. It tells the three services apart by how the session goes:
//   "sh"                         a read request: the next 128 bytes of the block
//   128 bytes                    a chunk (of a block write or of a firmware image): 0xFF
//   0x80 after exactly 64 chunks the commit: the chunks become the stored block, then 0xFF
//   0x81 after any chunks        the end of a firmware image: 0xFF, then the phone reboots
// All calls come from phonesim's event-loop thread.
#pragma once

#include <cstdint>
#include <vector>

#include "block_seed.h"
#include "session_record.h"

namespace phonesim {

// What the protocol needs of the phone it runs on.
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  virtual bool LoadBlock(Block& block) = 0;
  virtual bool StoreBlock(const Block& block) = 0;
};

struct Reply {
  std::vector<std::uint8_t> bytes;
  bool firmwareEnd = false;  // acknowledges a firmware image: the phone reboots once it is out
};

class SessionProtocol {
 public:
  // A silent phone reads and classifies but never answers and stores nothing; with
  // noCommitAck the commit and end bytes are neither acknowledged nor acted on.
  SessionProtocol(SessionHost& host, bool silent, bool noCommitAck);

  // Takes the bytes of one receive and appends the replies they call for, in order.
  void Feed(const std::uint8_t* data, std::size_t size, std::vector<Reply>& replies);

  // What the session has turned out to be so far: a read ("sh" requests) or a write (chunks of
  // a block or an image); neither before its first bytes.
  bool IsRead() const { return kind_ == Kind::kRead; }
  bool IsWrite() const {
    return kind_ == Kind::kData || kind_ == Kind::kWrite || kind_ == Kind::kFirmware;
  }

  // Fills kind, outcome, requests, chunks, stored and the firmware fields of `record`;
  // `repliesSent` tells a fully answered read from one cut short.
  void Describe(long long repliesSent, SessionRecord& record) const;

 private:
  enum class Kind { kUndecided, kRead, kData, kWrite, kFirmware };
  enum class End { kNone, kAcked, kRejected, kUnacked };

  void Decide();
  void ServeReads(std::vector<Reply>& replies);
  void TakeChunks(std::vector<Reply>& replies);
  void EndCommand(std::uint8_t command, std::vector<Reply>& replies);
  void Ack(std::vector<Reply>& replies, bool firmwareEnd = false);

  SessionHost& host_;
  const bool silent_;
  const bool noCommitAck_;

  Kind kind_ = Kind::kUndecided;
  End end_ = End::kNone;
  std::vector<std::uint8_t> pending_;
  std::size_t pendingStart_ = 0;
  unsigned long long received_ = 0;

  Block block_{};  // read: the block as stored when the first request came
  bool blockLoaded_ = false;
  bool blockMissing_ = false;
  std::size_t readOffset_ = 0;
  long long requests_ = 0;

  Block written_{};  // write: the first 64 chunks
  long long chunks_ = 0;
  std::uint32_t crc_ = 0;
  bool stored_ = false;
};

}  // namespace phonesim
