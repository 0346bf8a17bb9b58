// What a simulated phone records about each TCP session in DIR/<address>/sessions.log, and a
// small reader for tests that want to know what reached the phone. Header-only, standard
// library and POSIX only, so any test can include it without linking phonesim.
//
// One line per session, written when the session ends, fields "key=value" separated by one
// space, values never hold spaces:
//   start_ms=1735000000123 ms=42 peer=127.0.0.1:40312 kind=write outcome=ok in=8193 out=65
//   requests=0 replies=65 chunks=64 stored=1 fw_size=0 fw_crc=00000000 end_ms=1735000000165
//   fw_end=0
// kind:    empty (nothing received), read ("sh" requests), write (chunks then 0x80),
//          firmware (blocks then 0x81), data (128-byte chunks without an end byte)
// outcome: ok (read: every request answered and at least 64; write: block stored;
//          firmware: end byte acknowledged), incomplete, rejected (commit after other than
//          64 chunks), no-ack (commit or end byte not acknowledged by fault), dropped,
//          reset (ended with an RST by fault), silent, interrupted (phonesim shut down while
//          the session was open)
// fw_size and fw_crc are the byte count and CRC-32 of every 128-byte chunk received; end_ms
// is when the session ended (start_ms + ms); fw_end is 1 when the firmware end command 0x81
// arrived. A firmware transfer is thus: fw_size bytes in `chunks` blocks between start_ms and
// end_ms, and tests can tell from the intervals how many transfers ran at once.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace phonesim {

constexpr std::size_t kBlockSize = 8192;
constexpr std::size_t kChunkSize = 128;
constexpr int kChunkCount = 64;

struct SessionRecord {
  long long startMs = 0;
  long long durationMs = 0;
  std::string peer;
  std::string kind;
  std::string outcome;
  unsigned long long bytesIn = 0;
  unsigned long long bytesOut = 0;
  long long requests = 0;  // "sh" requests seen
  long long replies = 0;   // replies (block pieces or 0xFF acks) fully sent
  long long chunks = 0;    // 128-byte chunks received
  bool stored = false;     // the chunks became the stored block
  unsigned long long firmwareSize = 0;
  std::uint32_t firmwareCrc = 0;
  long long endMs = 0;
  bool firmwareEndCommand = false;  // 0x81 received
};

// CRC-32 as used by zip and Ethernet (reflected, polynomial 0xEDB88320).
inline std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline std::uint32_t Crc32(const void* data, std::size_t size) {
  return Crc32Update(0, data, size);
}

inline std::string PhoneDir(const std::string& stateDir, const std::string& address) {
  return stateDir + "/" + address;
}
inline std::string SessionsLogPath(const std::string& stateDir, const std::string& address) {
  return PhoneDir(stateDir, address) + "/sessions.log";
}
inline std::string BlockPath(const std::string& stateDir, const std::string& address) {
  return PhoneDir(stateDir, address) + "/block.bin";
}

inline std::string FormatSessionRecord(const SessionRecord& r) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(r.firmwareCrc));
  std::ostringstream out;
  out << "start_ms=" << r.startMs << " ms=" << r.durationMs << " peer=" << r.peer
      << " kind=" << r.kind << " outcome=" << r.outcome << " in=" << r.bytesIn
      << " out=" << r.bytesOut << " requests=" << r.requests << " replies=" << r.replies
      << " chunks=" << r.chunks << " stored=" << (r.stored ? 1 : 0) << " fw_size=" << r.firmwareSize
      << " fw_crc=" << crc << " end_ms=" << r.endMs << " fw_end=" << (r.firmwareEndCommand ? 1 : 0);
  return out.str();
}

// Unknown keys are skipped so that later fields do not break older readers.
inline bool ParseSessionRecord(const std::string& line, SessionRecord& r) {
  r = SessionRecord{};
  std::istringstream in(line);
  std::string field;
  bool any = false;
  while (in >> field) {
    const auto eq = field.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = field.substr(0, eq);
    const std::string value = field.substr(eq + 1);
    char* end = nullptr;
    const unsigned long long n = std::strtoull(value.c_str(), &end, key == "fw_crc" ? 16 : 10);
    const bool numeric = !value.empty() && end && *end == '\0';
    if (key == "peer") {
      r.peer = value;
    } else if (key == "kind") {
      r.kind = value;
    } else if (key == "outcome") {
      r.outcome = value;
    } else if (!numeric) {
      if (key == "start_ms" || key == "ms" || key == "in" || key == "out" || key == "requests" ||
          key == "replies" || key == "chunks" || key == "stored" || key == "fw_size" ||
          key == "fw_crc" || key == "end_ms" || key == "fw_end")
        return false;
    } else if (key == "start_ms") {
      r.startMs = static_cast<long long>(n);
    } else if (key == "ms") {
      r.durationMs = static_cast<long long>(n);
    } else if (key == "in") {
      r.bytesIn = n;
    } else if (key == "out") {
      r.bytesOut = n;
    } else if (key == "requests") {
      r.requests = static_cast<long long>(n);
    } else if (key == "replies") {
      r.replies = static_cast<long long>(n);
    } else if (key == "chunks") {
      r.chunks = static_cast<long long>(n);
    } else if (key == "stored") {
      r.stored = n != 0;
    } else if (key == "fw_size") {
      r.firmwareSize = n;
    } else if (key == "fw_crc") {
      r.firmwareCrc = static_cast<std::uint32_t>(n);
    } else if (key == "end_ms") {
      r.endMs = static_cast<long long>(n);
    } else if (key == "fw_end") {
      r.firmwareEndCommand = n != 0;
    }
    any = true;
  }
  return any && !r.kind.empty();
}

// Every session recorded so far for one phone, oldest first; empty when there is none yet.
inline std::vector<SessionRecord> ReadSessions(const std::string& stateDir,
                                               const std::string& address) {
  std::vector<SessionRecord> records;
  std::ifstream in(SessionsLogPath(stateDir, address));
  std::string line;
  while (std::getline(in, line)) {
    SessionRecord r;
    if (ParseSessionRecord(line, r)) records.push_back(r);
  }
  return records;
}

// A session is recorded when phonesim sees it end, which may be a moment after the client
// closed its socket: waits until at least `count` records are there or `timeoutMs` has passed.
inline std::vector<SessionRecord> WaitForSessions(const std::string& stateDir,
                                                  const std::string& address, std::size_t count,
                                                  int timeoutMs = 5000) {
  std::vector<SessionRecord> records = ReadSessions(stateDir, address);
  for (int waited = 0; records.size() < count && waited < timeoutMs; waited += 10) {
    ::poll(nullptr, 0, 10);
    records = ReadSessions(stateDir, address);
  }
  return records;
}

// The phone's stored configuration block; false when there is none (yet) or it is not
// 8192 bytes long.
inline bool ReadStoredBlock(const std::string& stateDir, const std::string& address,
                            std::vector<unsigned char>& block) {
  std::ifstream in(BlockPath(stateDir, address), std::ios::binary);
  if (!in) return false;
  block.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return block.size() == kBlockSize;
}

}  // namespace phonesim
