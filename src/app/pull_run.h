// PullRun: the phones' settings read into a configuration file. For each phone of its plan it
// reads the block over one read link (nothing is written to any phone), decodes items 4 to 28,
// and then writes the file: every row of the plan in its order, a phone read with what it
// holds, a phone that could not be read (or holds what no file can say) with its row as it was
// and "Fail: " and the reason as its Update result. On request the phone book and FDB of the
// first phone read go into an address file. Both files are the user's alone (0600): the file
// holds the digest passwords as the phones hold them. Start on the UI thread; events, Finish
// and Result as for every run.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/pull_plan.h"
#include "app/run_base.h"
#include "config/phone_table.h"
#include "platform/sha256.h"
#include "platform/text_encoding.h"
#include "push/phone_exchange.h"

struct PullPlan {
  std::vector<PullRow> rows;      // the file's rows, in its order
  std::string outputPath;         // the configuration file to write
  std::string addressOutputPath;  // the address file to write; empty: none
  int phonesAtOnce = 1;           // 1 to 100
};

// The status of a phone whose settings were read.
inline constexpr const char* kPullDoneStatus = "Settings read";
inline constexpr const char* kPullStoppedStatus = "Not read: run stopped";

class PullRun : public RunBase {
 public:
  PullRun(Session& session, UiHost& host) : RunBase(session, host) {}
  ~PullRun() override { JoinThread(); }
  const char* DoneText() const override { return "read"; }

  // UI thread: false while another run is busy, for a plan without rows, or twice.
  bool Start(PullPlan plan);
  std::size_t Phones() const override { return plan_.rows.size(); }

  // Whole after Finish. The files written; empty when not (the problem then says why).
  const std::string& OutputPath() const { return outputPath_; }
  const std::string& OutputProblem() const { return outputProblem_; }
  const std::string& AddressOutputPath() const { return addressPath_; }
  const std::string& AddressOutputProblem() const { return addressProblem_; }
  // The address file was asked for and could be made but not written (the disk's fault, not
  // the phones').
  bool AddressNotWritten() const { return addressNotWritten_; }
  // What else the administrator should know, one text each: phones whose phone book or FDB
  // differ from the address file's, a phone that holds another IP address than it answered
  // at, values two phones hold that the load's duplicate check will report.
  const std::vector<std::string>& Notes() const { return notes_; }

 private:
  void PullProc();
  PhoneOutcome PullOnePhone(PhoneExchange& exchange, std::size_t index);
  void KeepRegions(std::size_t index, const std::vector<std::uint8_t>& block);
  void WriteAddressFile();
  void NoteDuplicates();

  // Per phone read, in readRows_' order: the items it holds (success only) and, with an
  // address file asked for, the digest of its phone book and FDB.
  struct Pulled {
    std::optional<PhoneTable::Row> items;
    std::optional<Sha256Digest> regions;
  };

  PullPlan plan_;
  std::string logPath_;                           // the session's update log as the run started
  TextEncoding encoding_ = TextEncoding::kCp932;  // of the session's configuration file
  PhoneExchange::Timeouts timeouts_;
  std::vector<std::size_t> readRows_;  // the plan's rows whose phones are read, in order
  std::vector<Pulled> pulled_;
  std::vector<std::string> failTexts_;  // the Update result of each phone not read
  std::mutex firstMutex_;               // the block of the first phone read, in readRows_' order
  std::size_t firstIndex_ = SIZE_MAX;
  std::vector<std::uint8_t> firstBlock_;
  std::string outputPath_, outputProblem_;
  std::string addressPath_, addressProblem_;
  bool addressNotWritten_ = false;
  std::vector<std::string> notes_;
};

// The Update result of a phone that could not be read: "Fail: " and the reason, which a
// configuration file's cell can hold (no comma, no line end).
std::string PullFailStatus(const std::string& reason);
// "3 phones read: 2 read, 1 not read."
std::string PullSummary(const RunResult& result);
