/*
 * Keeps the row list and the address set in step, so a repeated address is found by one hash
 * lookup, not a scan.
 */
#include "discovery/phone_rows.h"

bool PhoneRows::AddPhoneRow(const PhoneRow& row) {
  if (rows_.size() >= kMaxPhoneRows) {
    // A phone already listed loses nothing, so just a new address marks the list full.
    full_ = full_ || addresses_.count(row.ipAddress) == 0;
    return false;
  }
  if (!addresses_.insert(row.ipAddress).second) return false;
  rows_.push_back(row);
  return true;
}

void PhoneRows::Clear() {
  rows_.clear();
  addresses_.clear();
  full_ = false;
}

std::string PhoneListFullNote() {
  return "The list holds at most " + std::to_string(kMaxPhoneRows) +
         " phones: more replied, and were not listed.";
}
