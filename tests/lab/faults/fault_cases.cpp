/*
 * Holds the table that drives the whole fault matrix and derives from it both the phones'
 * addresses and the lab's command line. A case is known by its index: the address comes from it
 * here, and the test also uses it as the phone's MAC suffix and phone-table row. Outside the lab
 * the test's main passes the arguments built here to with-lab and starts itself again; inside, the
 * tests read the same table for what to expect. Both processes must therefore compute the same
 * addresses from the same order of cases.
 */
#include "fault_cases.h"

namespace {

// The run kind decides which test suite takes a case, since CasesOf filters on it, and only a
// firmware case gets YES in its fleet line's update-firmware item.
constexpr RunKind S = RunKind::kSetting;
constexpr RunKind F = RunKind::kFirmware;
// The parts are single bits, 1 | 2 | 4 = 7, because the test picks each one out with a mask.
// Firmware cases carry 0, as their checks never look at the parts.
constexpr int kAll = kConfig | kPhoneBook | kFdb;
// Replaces the default backup state in the failed cases where all 64 chunks were acknowledged but
// the commit was not. Without it the test would expect the plain "not written" state of a failed
// write. It is compared as text with the state in the backup index, so the wording must match
// exactly.
constexpr const char* kUnacked = "commit unacknowledged";

}  // namespace

// The setting run is run with a connection wait of 1000 ms and a reply wait of 1500 ms, so a
// reply 500 ms late is in time and one 2500 ms late is not; the firmware run keeps Loadmule's
// own waits (2000 ms and 10000 ms): 5000 ms late is in time, 11000 ms is not.
const std::vector<FaultCase>& FaultCases() {
  // Built once on the first call, so the reference handed out stays valid to the program's end.
  // Inserting a case shifts the index, and so the address, of those after it. Names become gtest
  // parameter names, so they must be unique and made of letters and digits. The waits give a lower
  // and an upper limit in setting runs: ReadSlowLateFirst has one reply wait, so it must take at
  // least 1500 ms and at most 1500 plus the margin. EveryReplySlowInTime has 3000 both as extra
  // time and as the phone's bound, because the run ends when that bound runs out.
  static const std::vector<FaultCase> cases = {
      // name, run, fault, parts, outcome, connect waits, reply waits, extra ms, stored
      {"Healthy", S, "", kAll, Outcome::kSuccess, 0, 0, 0, true},
      {"Absent", S, nullptr, kConfig, Outcome::kReadFailed, 1, 0, 0, false},
      // A refused connection is known at once: the run's links report it without waiting.
      {"Refusing", S, "refuse", kPhoneBook, Outcome::kReadFailed, 0, 0, 0, false},
      {"DroppedAtConnect", S, "drop-after:0", kFdb, Outcome::kReadFailed, 0, 1, 0, false},
      {"ResetAtFirstRequest", S, "reset-after:0", kConfig, Outcome::kReadFailed, 0, 1, 0, false},
      {"Silent", S, "silent", kAll, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadSplitFirst", S, "read:split@1", kConfig, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadSplitMiddle", S, "read:split@32", kPhoneBook, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadSplitLast", S, "read:split@64", kFdb, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadJoinFirst", S, "read:join@1", kConfig, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadJoinMiddle", S, "read:join@32", kPhoneBook, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadJoinLast", S, "read:join@64", kFdb, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadSlowInTimeFirst", S, "read:slow:500@1", kConfig, Outcome::kSuccess, 0, 0, 500, true},
      {"ReadSlowInTimeLast", S, "read:slow:500@64", kFdb, Outcome::kSuccess, 0, 0, 500, true},
      {"ReadSlowLateFirst", S, "read:slow:2500@1", kConfig, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadSlowLateMiddle", S, "read:slow:2500@32", kFdb, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadSlowLateLast", S, "read:slow:2500@64", kAll, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadDropFirst", S, "read:drop-after:1", kConfig, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadDropMiddle", S, "read:drop-after:32", kPhoneBook, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadDropAfterLast", S, "read:drop-after:64", kFdb, Outcome::kSuccess, 0, 0, 0, true},
      {"ReadResetFirst", S, "read:reset-after:1", kConfig, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadResetMiddle", S, "read:reset-after:32", kFdb, Outcome::kReadFailed, 0, 1, 0, false},
      {"ReadResetAfterLast", S, "read:reset-after:64", kAll, Outcome::kSuccess, 0, 0, 0, true},

      {"WriteRefused", S, "refuse-after:1", kConfig, Outcome::kWriteFailed, 0, 0, 0, false},
      {"WriteDroppedAtFirstChunk", S, "write:drop-after:0", kPhoneBook, Outcome::kWriteFailed, 0, 1,
       0, false},
      {"WriteResetAtFirstChunk", S, "write:reset-after:0", kFdb, Outcome::kWriteFailed, 0, 1, 0,
       false},
      {"WriteSilent", S, "write:silent", kAll, Outcome::kWriteFailed, 0, 1, 0, false},
      {"WriteJoinFirst", S, "write:join@1", kConfig, Outcome::kWriteFailed, 0, 1, 0, false},
      {"WriteJoinMiddle", S, "write:join@32", kPhoneBook, Outcome::kWriteFailed, 0, 1, 0, false},
      {"WriteJoinLast", S, "write:join@64", kFdb, Outcome::kWriteFailed, 0, 1, 0, false},
      {"CommitAckJoined", S, "write:join@65", kConfig, Outcome::kWriteFailed, 0, 1, 0, true,
       kUnacked},
      {"WriteSlowInTimeFirst", S, "write:slow:500@1", kPhoneBook, Outcome::kSuccess, 0, 0, 500,
       true},
      {"CommitAckSlowInTime", S, "write:slow:500@65", kAll, Outcome::kSuccess, 0, 0, 500, true},
      {"WriteSlowLateFirst", S, "write:slow:2500@1", kConfig, Outcome::kWriteFailed, 0, 1, 0,
       false},
      {"WriteSlowLateMiddle", S, "write:slow:2500@32", kPhoneBook, Outcome::kWriteFailed, 0, 1, 0,
       false},
      {"WriteSlowLateLast", S, "write:slow:2500@64", kFdb, Outcome::kWriteFailed, 0, 1, 0, false},
      {"CommitAckLate", S, "write:slow:2500@65", kAll, Outcome::kWriteFailed, 0, 1, 0, true,
       kUnacked},
      {"WriteDropFirst", S, "write:drop-after:1", kConfig, Outcome::kWriteFailed, 0, 1, 0, false},
      {"WriteDropMiddle", S, "write:drop-after:32", kPhoneBook, Outcome::kWriteFailed, 0, 1, 0,
       false},
      {"WriteDropBeforeCommitAck", S, "write:drop-after:64", kFdb, Outcome::kWriteFailed, 0, 1, 0,
       false, kUnacked},
      {"WriteDropAfterCommitAck", S, "write:drop-after:65", kConfig, Outcome::kSuccess, 0, 0, 0,
       true},
      {"WriteResetFirst", S, "write:reset-after:1", kPhoneBook, Outcome::kWriteFailed, 0, 1, 0,
       false},
      {"WriteResetMiddle", S, "write:reset-after:32", kFdb, Outcome::kWriteFailed, 0, 1, 0, false},
      {"WriteResetBeforeCommitAck", S, "write:reset-after:64", kAll, Outcome::kWriteFailed, 0, 1, 0,
       false, kUnacked},
      {"WriteResetAfterCommitAck", S, "write:reset-after:65", kConfig, Outcome::kSuccess, 0, 0, 0,
       true},
      {"NoCommitAck", S, "no-commit-ack", kAll, Outcome::kWriteFailed, 0, 1, 0, false, kUnacked},
      // The phone's whole exchange has a bound of its own: every reply in time, but 64 of them
      // take longer than it (no box: no reply was missing).
      {"EveryReplySlowInTime", S, "read:slow:1000", kConfig, Outcome::kReadFailed, 0, 0, 3000,
       false, kBackupDefault, false, 3000},
      // Another run updates the phone: this one waits for it up to the phone's bound, then
      // leaves it for a retry without contacting it.
      {"HeldByAnotherRun", S, "", kPhoneBook, Outcome::kBusy, 0, 0, 2000, false, kBackupDefault,
       true, 2000},

      {"FwHealthy", F, "", 0, Outcome::kFinished, 0, 0, 0, true},
      {"FwAbsent", F, nullptr, 0, Outcome::kCannotConnect, 1, 0, 0, false},
      {"FwRefusing", F, "refuse", 0, Outcome::kCannotConnect, 1, 0, 0, false},
      {"FwDroppedAtConnect", F, "drop-after:0", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwResetAtFirstBlock", F, "reset-after:0", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwSilent", F, "silent", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwJoinFirst", F, "join@1", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwJoinMiddle", F, "join@4", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwJoinLast", F, "join@8", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwEndAckJoined", F, "join@9", 0, Outcome::kTcpFailed, 0, 1, 0, true},
      {"FwSlowInTimeFirst", F, "slow:5000@1", 0, Outcome::kFinished, 0, 0, 5000, true},
      {"FwEndAckSlowInTime", F, "slow:5000@9", 0, Outcome::kFinished, 0, 0, 5000, true},
      {"FwSlowLateFirst", F, "slow:11000@1", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwSlowLateMiddle", F, "slow:11000@4", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwSlowLateLast", F, "slow:11000@8", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwEndAckLate", F, "slow:11000@9", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwDropFirst", F, "drop-after:1", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwDropMiddle", F, "drop-after:4", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwDropBeforeEndAck", F, "drop-after:8", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwDropAfterEndAck", F, "drop-after:9", 0, Outcome::kFinished, 0, 0, 0, true},
      {"FwResetFirst", F, "reset-after:1", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwResetMiddle", F, "reset-after:4", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwResetBeforeEndAck", F, "reset-after:8", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwResetAfterEndAck", F, "reset-after:9", 0, Outcome::kFinished, 0, 0, 0, true},
      {"FwNoEndAck", F, "no-commit-ack", 0, Outcome::kTcpFailed, 0, 1, 0, false},
      {"FwNoReboot", F, "no-reboot", 0, Outcome::kInvalidMethod, 0, 0, 0, true},
  };
  return cases;
}

// Phones from .101 up; an absent phone's address is in the lab's network but nobody has it.
std::string FaultCaseAddress(std::size_t i) {
  // Two separate ranges keep an absent phone off any served address: case 0 gets .101, while
  // absent case 1 gets 201 + 1 = .202. The remainder keeps absent phones within .201 to .250, so
  // two of them would share an address only if their indexes differed by a multiple of 50. Served
  // phones stay below .201 as long as their index is under 100. The index is not checked and must
  // be less than the table's size.
  const int host =
      FaultCases()[i].fault == nullptr ? 201 + static_cast<int>(i) % 50 : 101 + static_cast<int>(i);
  return "192.168.1." + std::to_string(host);
}

// Walks the table once, collecting addresses and faults separately, because the lab takes one list
// of phones but a separate option for each fault. Main puts the result between with-lab's path and
// the --phonesim option.
std::vector<std::string> FaultMatrixLabArguments() {
  std::string phones;
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < FaultCases().size(); ++i) {
    const char* fault = FaultCases()[i].fault;
    // An absent phone must appear in neither list, or the lab would serve its address and the
    // connection would not time out. The test also has to come before the dereference below, which
    // a null fault would not survive.
    if (fault == nullptr) continue;
    // A comma goes before each address but the first, so the list has none at either end.
    phones += (phones.empty() ? "" : ",") + FaultCaseAddress(i);
    // A healthy phone is served but gets no fault option. Case 12, for example, yields its address
    // .113 followed by "=read:slow:500@1".
    if (*fault) faults.push_back(FaultCaseAddress(i) + "=" + fault);
  }
  // The phones travel as a single comma-separated argument, which with-lab receives unsplit
  // because main uses execv and no shell.
  std::vector<std::string> args = {"--phones", phones};
  for (const std::string& f : faults) {
    // The option is repeated for each faulty phone, its value following as an argument of its own.
    args.push_back("--fault");
    args.push_back(f);
  }
  return args;
}
