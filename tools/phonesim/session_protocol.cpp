// One session's protocol, as a phone runs it.
#include "session_protocol.h"

#include <cstdio>
#include <cstring>

namespace phonesim {

namespace {
constexpr std::uint8_t kAck = 0xFF;
constexpr std::uint8_t kCommit = 0x80;
constexpr std::uint8_t kFirmwareEnd = 0x81;
}  // namespace

SessionProtocol::SessionProtocol(SessionHost& host, bool silent, bool noCommitAck)
    : host_(host), silent_(silent), noCommitAck_(noCommitAck) {}

void SessionProtocol::Feed(const std::uint8_t* data, std::size_t size,
                           std::vector<Reply>& replies) {
  received_ += size;
  // Once the end byte has been handled the session has nothing more to say.
  if (kind_ == Kind::kWrite || kind_ == Kind::kFirmware) return;
  pending_.insert(pending_.end(), data, data + size);

  if (kind_ == Kind::kUndecided) Decide();
  if (kind_ == Kind::kRead) ServeReads(replies);
  if (kind_ == Kind::kData || kind_ == Kind::kUndecided) TakeChunks(replies);

  if (pendingStart_ > 4096 || pendingStart_ == pending_.size()) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(pendingStart_));
    pendingStart_ = 0;
  }
}

// A read session opens with "sh"; a write or firmware session with a 128-byte chunk. Each
// side waits for an answer before it sends more, so the first receive is normally a whole
// request or a whole chunk; a lone 's' waits for the byte after it.
void SessionProtocol::Decide() {
  const std::size_t have = pending_.size() - pendingStart_;
  const std::uint8_t* p = pending_.data() + pendingStart_;
  if (have == 0 || p[0] != 's') return;
  if (have == 1) return;
  for (std::size_t i = 0; i + 1 < have; i += 2) {
    if (p[i] != 's' || p[i + 1] != 'h') {
      kind_ = Kind::kData;
      return;
    }
  }
  kind_ = Kind::kRead;
}

void SessionProtocol::ServeReads(std::vector<Reply>& replies) {
  while (pending_.size() - pendingStart_ >= 2) {
    const std::uint8_t* p = pending_.data() + pendingStart_;
    if (p[0] != 's' || p[1] != 'h') {
      ++pendingStart_;  // not a request: skip the byte and look again
      continue;
    }
    pendingStart_ += 2;
    ++requests_;
    if (!blockLoaded_) {
      blockLoaded_ = true;
      blockMissing_ = !host_.LoadBlock(block_);
    }
    if (silent_ || blockMissing_) continue;
    Reply r;
    r.bytes.assign(block_.begin() + static_cast<long>(readOffset_),
                   block_.begin() + static_cast<long>(readOffset_ + kChunkSize));
    // A client that asks for more than 64 pieces gets the block again from its start.
    readOffset_ = (readOffset_ + kChunkSize) % kBlockSize;
    replies.push_back(std::move(r));
  }
}

// Chunks are taken 128 bytes at a time. A single byte 0x80 or 0x81 standing where the next
// chunk would start is the end command.
void SessionProtocol::TakeChunks(std::vector<Reply>& replies) {
  while (true) {
    const std::size_t have = pending_.size() - pendingStart_;
    const std::uint8_t* p = pending_.data() + pendingStart_;
    if (have == 1 && (p[0] == kCommit || p[0] == kFirmwareEnd)) {
      ++pendingStart_;
      EndCommand(p[0], replies);
      return;
    }
    if (have < kChunkSize) return;
    kind_ = Kind::kData;
    if (chunks_ < kChunkCount)
      std::memcpy(written_.data() + static_cast<std::size_t>(chunks_) * kChunkSize, p, kChunkSize);
    crc_ = Crc32Update(crc_, p, kChunkSize);
    ++chunks_;
    pendingStart_ += kChunkSize;
    Ack(replies);
  }
}

void SessionProtocol::EndCommand(std::uint8_t command, std::vector<Reply>& replies) {
  kind_ = command == kCommit ? Kind::kWrite : Kind::kFirmware;
  pending_.clear();
  pendingStart_ = 0;
  if (noCommitAck_ || silent_) {
    end_ = End::kUnacked;
    return;
  }
  if (kind_ == Kind::kFirmware) {
    end_ = End::kAcked;
    Ack(replies, true);
    return;
  }
  // Only a whole block is ever stored; any other count leaves the phone as it was and,
  // unacknowledged, lets the tool see that the write failed.
  if (chunks_ != kChunkCount) {
    end_ = End::kRejected;
    return;
  }
  if (!host_.StoreBlock(written_)) {
    std::fprintf(stderr, "phonesim: the committed block could not be stored\n");
    end_ = End::kRejected;
    return;
  }
  stored_ = true;
  end_ = End::kAcked;
  Ack(replies);
}

void SessionProtocol::Ack(std::vector<Reply>& replies, bool firmwareEnd) {
  if (silent_) return;
  Reply r;
  r.bytes.push_back(kAck);
  r.firmwareEnd = firmwareEnd;
  replies.push_back(std::move(r));
}

void SessionProtocol::Describe(long long repliesSent, SessionRecord& record) const {
  record.requests = requests_;
  record.chunks = chunks_;
  record.stored = stored_;
  record.firmwareSize = static_cast<unsigned long long>(chunks_) * kChunkSize;
  record.firmwareCrc = crc_;
  record.firmwareEndCommand = kind_ == Kind::kFirmware;
  switch (kind_) {
    case Kind::kUndecided:
      record.kind = received_ == 0 ? "empty" : "data";
      record.outcome = received_ == 0 ? "ok" : "incomplete";
      break;
    case Kind::kRead:
      record.kind = "read";
      record.outcome = requests_ >= kChunkCount && repliesSent == requests_ ? "ok" : "incomplete";
      break;
    case Kind::kData:
      record.kind = "data";
      record.outcome = "incomplete";
      break;
    case Kind::kWrite:
    case Kind::kFirmware:
      record.kind = kind_ == Kind::kWrite ? "write" : "firmware";
      record.outcome = end_ == End::kAcked ? "ok" : end_ == End::kUnacked ? "no-ack" : "rejected";
      break;
  }
}

}  // namespace phonesim
