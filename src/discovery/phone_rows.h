// PhoneRows: the Phone List's rows in the order the replies arrived, one row per IP address
// (the first reply for an address makes its row). Never sorted. One thread at a time.
#pragma once
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "discovery/phone_reply.h"

class PhoneRows {
 public:
  // Appends the row unless a row already shows its IP address or the list is full; true when it
  // was appended.
  bool AddPhoneRow(const PhoneRow& row);
  // A reply came for a phone the full list had no room for.
  bool Full() const { return full_; }
  void Clear();
  const std::vector<PhoneRow>& Rows() const { return rows_; }
  std::size_t Count() const { return rows_.size(); }
  bool Empty() const { return rows_.empty(); }

 private:
  std::vector<PhoneRow> rows_;
  std::unordered_set<std::string> addresses_;  // column 0 of every row, for the comparison
  bool full_ = false;
};

// Anyone on the LAN may answer a probe, under any number of addresses: a list holds no more
// phones than a fleet could (a /16 of them), and memory stays bounded.
inline constexpr std::size_t kMaxPhoneRows = 65536;
// The note a full list gets.
std::string PhoneListFullNote();
