// A test with its own phonesim fleet on loopback addresses no other test uses: healthy and
// faulty phones, the link events, the scripted host and short link waits.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/run_plan.h"
#include "app/session.h"
#include "link/rj45_thread.h"
#include "phonesim/session_record.h"
#include "platform/registry.h"
#include "push/config_block.h"
#include "push/phone_exchange.h"
#include "push/setting_report.h"
#include "push_test_env.h"
#include "support/loopback_addresses.h"
#include "support/phonesim_runner.h"
#include "support/scripted_ui_host.h"

using Block = std::vector<unsigned char>;

// Phones of this test, on host numbers of the process's own loopback block.
enum Phone {
  kHealthy = 1,
  kRefusing,
  kSilent,
  kSplitting,
  kNoCommitAck,
  kHealthy2,
  kAbsent,
  kSlow,  // answers every reply after 300 ms, well inside each reply's wait
};

constexpr PhoneExchange::Timeouts kShortWaits{1000, 1000};

class ExchangeTest : public PushTestEnv {
 protected:
  void SetUp() override {
    PushTestEnv::SetUp();
    PhonesimOptions sim;
    sim.exe = PHONESIM_EXE;
    sim.phones = Addr(kHealthy) + "-" + Addr(kHealthy2) + "," + Addr(kSlow);
    sim.faults = {Addr(kRefusing) + "=refuse", Addr(kSilent) + "=silent",
                  Addr(kSplitting) + "=split", Addr(kNoCommitAck) + "=no-commit-ack",
                  Addr(kSlow) + "=slow:300"};
    phonesim_ = std::make_unique<PhonesimRunner>(sim);
    ASSERT_TRUE(phonesim_->Ready());
    session_.exchangeTimeouts = kShortWaits;
    exchange_.SetHost(&ui_);
    exchange_.SetTimeouts(kShortWaits);
  }
  void TearDown() override {
    phonesim_.reset();
    PushTestEnv::TearDown();
  }

  std::string Addr(int phone) const { return LoopbackAddressText(phone); }
  std::string Mac(int phone) const { return "00:1A:2B:00:00:0" + std::to_string(phone); }
  const std::string& State() const { return phonesim_->StateDir(); }

  int AddRow(int phone) {
    PhoneTable::Row row;
    row.fill("x");
    row[0] = row[1] = "-";
    row[2] = Mac(phone);
    row[3] = Addr(phone);
    const int added = session_.phoneTable.AppendRow(row);
    // As a load leaves it: the file's number and heading lines come first.
    session_.rowLines.resize(static_cast<std::size_t>(added) + 1);
    session_.rowLines[static_cast<std::size_t>(added)] = added + 3;
    return added;
  }
  // The sessions that reached the phone before a marker session made now; ends the test
  // when phonesim never records the marker.
  std::vector<phonesim::SessionRecord> SessionsSoFar(int phone) {
    auto sessions = phonesim_->SessionsBeforeMarker(Addr(phone));
    if (!sessions) ADD_FAILURE() << "phonesim did not record the marker session";
    return sessions.value_or(std::vector<phonesim::SessionRecord>{});
  }
  LinkPeer Peer(int phone) const { return {PeerAddressValue(Addr(phone)), kPhonePort}; }
  // What a run would give its exchanges from the session as it stands now.
  ExchangePlan Plan() const { return PlanFor(session_, {}).exchange; }
  // The exchange of row with the phone, as the run calls it.
  int Update(PhoneExchange& exchange, int row, int phone) {
    return exchange.UpdatePhoneSetting(Plan(), row, session_.phoneTable.GetRow(row), Peer(phone));
  }
  int Exchange(int phone) { return Update(exchange_, AddRow(phone), phone); }
  Block Stored(int phone) const {
    Block b;
    EXPECT_TRUE(phonesim::ReadStoredBlock(State(), Addr(phone), b));
    return b;
  }
  // The phone's block as a read gives it (the first read also creates it).
  Block ReadBlock(int phone) {
    exchange_.SetPeer(Peer(phone));
    Block b(kConfigBlockSize, 0);
    EXPECT_TRUE(exchange_.ReadConfigBlock(b.data()));
    return b;
  }
  std::vector<phonesim::SessionRecord> Sessions(int phone, std::size_t atLeast = 0) const {
    return phonesim::WaitForSessions(State(), Addr(phone), atLeast, 3000);
  }

  ScriptedUiHost ui_;
  PhoneExchange exchange_;
  std::unique_ptr<PhonesimRunner> phonesim_;
};
