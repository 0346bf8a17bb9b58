#include "discovery/phone_rows.h"

bool PhoneRows::AddPhoneRow(const PhoneRow& row) {
  if (!m_addresses.insert(row.ipAddress).second) return false;
  m_rows.push_back(row);
  return true;
}

void PhoneRows::Clear() {
  m_rows.clear();
  m_addresses.clear();
}
