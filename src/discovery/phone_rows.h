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
  // Appends the row unless a row already shows its IP address; true when it was appended.
  bool AddPhoneRow(const PhoneRow& row);
  void Clear();
  const std::vector<PhoneRow>& Rows() const { return m_rows; }
  std::size_t Count() const { return m_rows.size(); }
  bool Empty() const { return m_rows.empty(); }

 private:
  std::vector<PhoneRow> m_rows;
  std::unordered_set<std::string> m_addresses;  // column 0 of every row, for the comparison
};
