// What the main window does to the phone table's rows around a run, so that no row shows what
// an earlier run left there: the rows of the work list say they wait before the run starts,
// and the phones a restore wrote get their outcome in the row that holds them. UI thread.
#pragma once
#include <string>
#include <vector>

#include "config/phone_table.h"
#include "window/run_confirmations.h"

// The rows of a run that is about to start.
class WaitingRows {
 public:
  // table: the session's, which outlives this.
  explicit WaitingRows(PhoneTable& table) : table_(table) {}
  // Every row: "waiting..." as its result and "-" as its time; what they showed is kept.
  void Mark(const std::vector<int>& rows);
  // The run has ended: a row that still waits was never reached (the run ended before its
  // first phone) and shows again what it showed before.
  void RestoreUnreached();

 private:
  struct Saved {
    int row;
    std::string result, time;
  };
  PhoneTable& table_;
  std::vector<Saved> saved_;
};
// The row whose MAC address (in any case) and IP address are the phone's; -1 when none is.
int RowOfPhone(const PhoneTable& table, const std::string& mac, const std::string& address);
// The row a phone's box is about: its name is "MAC at address" (the exchange's name).
int RowOfPhoneName(const PhoneTable& table, const std::string& phone);
// The MAC and address of each of the rows, for a confirmation.
std::vector<ConfirmPhone> PhonesOfRows(const PhoneTable& table, const std::vector<int>& rows);
