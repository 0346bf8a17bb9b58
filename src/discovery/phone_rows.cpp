#include "discovery/phone_rows.h"

bool PhoneRows::AddPhoneRow(const PhoneRow& row) {
  if (m_rows.size() >= kMaxPhoneRows) {
    m_bFull = m_bFull || m_addresses.count(row.ipAddress) == 0;
    return false;
  }
  if (!m_addresses.insert(row.ipAddress).second) return false;
  m_rows.push_back(row);
  return true;
}

void PhoneRows::Clear() {
  m_rows.clear();
  m_addresses.clear();
  m_bFull = false;
}

std::string PhoneListFullNote() {
  return "The list holds at most " + std::to_string(kMaxPhoneRows) +
         " phones: more replied, and were not listed.";
}
