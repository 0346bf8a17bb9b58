// The fault matrix: one case per fault of a simulated phone at one step of a setting run or a
// firmware run, with what the run must report and what the fault may cost. Each case has a
// phone of its own; the lab serves them all with their faults (FaultMatrixLabArguments).
#pragma once
#include <string>
#include <vector>

enum class RunKind { kSetting, kFirmware };

// What the run ends with for the phone.
enum class Outcome {
  kSuccess,        // setting: "Success: <parts>" and one entry per part
  kReadFailed,     // setting: "Fail: <parts>" and "TCP/IP connect error!"
  kWriteFailed,    // setting: "Fail: <parts>" and "TCP/IP write error!"
  kFinished,       // firmware: "Transfer firmware finished!"
  kCannotConnect,  // firmware: "Can not connect to IP phone"
  kTcpFailed,      // firmware: "Tcp connection failed"
  kInvalidMethod,  // firmware: "Invalid update method"
  kBusy,           // setting: "Fail: <parts>", not contacted: another run holds the phone
};

// What the run's backup index ends with for the phone; kBackupDefault: "written" after a
// success, "not written" after a failed write, no entry when the write link was never opened.
inline constexpr const char* kBackupDefault = nullptr;

// The parts of a setting run.
inline constexpr int kConfig = 1;
inline constexpr int kPhoneBook = 2;
inline constexpr int kFdb = 4;

struct FaultCase {
  const char* name;
  RunKind run;
  // The phone's phonesim fault mode; "" a healthy phone; nullptr no phone at the address.
  const char* fault;
  int parts;  // setting runs only
  Outcome outcome;
  // The time-outs the fault may cost: connection waits and reply (acknowledgement) waits that
  // run out; extraMs for replies that come late but in time.
  int connectWaits;
  int replyWaits;
  int extraMs;
  // The phone ends with the pushed block or has taken the image. Only a phone that keeps the
  // block or image it was sent and then fails to say so may end so after a failure.
  bool stored;
  // The backup's last state: every chunk acknowledged, the commit sent and not acknowledged,
  // "commit unacknowledged", whatever the phone did with the block.
  const char* backup = kBackupDefault;
  // Another run (another process) holds the phone's lock for the whole run.
  bool heldByAnotherRun = false;
  // The bound of the phone's whole exchange; 0: the run's default (60 s).
  int phoneMs = 0;
};

// The setting run's phones: the read connection, its 64 replies, the write connection, its 64
// acknowledgements and the commit's (reply 65).
// The firmware run's phones get an image of 8 blocks: acknowledgements 1 to 8 and the end
// command's (reply 9).
const std::vector<FaultCase>& FaultCases();

// The phone address of case i.
std::string FaultCaseAddress(std::size_t i);

// with-lab's options for the matrix: every phone and its fault.
std::vector<std::string> FaultMatrixLabArguments();
