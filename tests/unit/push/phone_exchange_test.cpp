// The phone exchange and the setting run against phonesim on loopback addresses of this test
// alone: what each phone ends up holding, the result codes, the log entries and the messages.
// Loopback rows never pass the address check, so the settings part is pushed in the lab; here
// it shows as the configuration error.
#include "push/phone_exchange.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/compare_run.h"
#include "app/pull_plan.h"
#include "app/pull_run.h"
#include "phonesim_fixture.h"
#include "platform/phone_lock.h"

namespace {

void FillAddressBuffers(PushState& push) {
  for (std::size_t i = 0; i < push.byPhoneBookBuffer.size(); ++i)
    push.byPhoneBookBuffer[i] = 'A' + i % 26;
  for (std::size_t i = 0; i < push.byFdbBuffer.size(); ++i) push.byFdbBuffer[i] = 'a' + i % 26;
  push.nPhoneBookCount = 0x104;  // only the low byte goes to the phone
}

// Every byte outside [from, to) of `after` equals `before`, and every byte inside equals want.
void ExpectOnlyRangesChanged(const Block& before, const Block& after,
                             const std::vector<std::pair<std::size_t, const std::uint8_t*>>& ranges,
                             const std::vector<std::size_t>& sizes) {
  ASSERT_EQ(after.size(), before.size());
  std::vector<int> inside(before.size(), -1);
  for (std::size_t r = 0; r < ranges.size(); ++r) {
    for (std::size_t i = 0; i < sizes[r]; ++i) inside[ranges[r].first + i] = static_cast<int>(r);
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (inside[i] < 0) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i << " changed";
    } else {
      const auto& range = ranges[inside[i]];
      ASSERT_EQ(after[i], range.second[i - range.first]) << "byte " << i;
    }
  }
}

struct PartsCase {
  bool phoneBook, fdb;
  std::string entries;  // the log after the exchange, stamps normalised
};

void PrintTo(const PartsCase& c, std::ostream* os) {
  *os << (c.phoneBook ? "phonebook " : "") << (c.fdb ? "fdb" : "");
}

class ExchangeParts : public ExchangeTest, public testing::WithParamInterface<PartsCase> {};

TEST_P(ExchangeParts, WritesExactlyTheChosenRegions) {
  const PartsCase& c = GetParam();
  const Block before = ReadBlock(kHealthy);
  FillAddressBuffers(session_);
  session_.bUpdatePhoneBook = c.phoneBook;
  session_.bUpdateFdb = c.fdb;
  EXPECT_EQ(Exchange(kHealthy), kExchangeSuccess);

  const std::uint8_t count = 0x04;
  std::vector<std::pair<std::size_t, const std::uint8_t*>> ranges;
  std::vector<std::size_t> sizes;
  if (c.phoneBook) {
    ranges.push_back({block::kPhonebookCount.offset, &count});
    sizes.push_back(1);
    ranges.push_back({block::kPhonebookTable.offset, session_.byPhoneBookBuffer.data()});
    sizes.push_back(block::kPhonebookTable.width);
  }
  if (c.fdb) {
    ranges.push_back({block::kFdbTable.offset, session_.byFdbBuffer.data()});
    sizes.push_back(block::kFdbTable.width);
  }
  ExpectOnlyRangesChanged(before, Stored(kHealthy), ranges, sizes);

  std::string want = c.entries;
  for (std::size_t at; (at = want.find("MAC")) != std::string::npos;)
    want.replace(at, 3, Mac(kHealthy));
  EXPECT_EQ(NormalisedLog(), want);
  EXPECT_TRUE(ui_.Messages().empty());
  const auto sessions = Sessions(kHealthy, 3);
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions[1].kind, "read");
  EXPECT_EQ(sessions[2].kind, "write");
  EXPECT_EQ(sessions[2].outcome, "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ExchangeParts,
    testing::Values(PartsCase{true, false,
                              "STAMP\r\nPhone(MAC) internal phonebook update success!\r\n\r\n"},
                    PartsCase{false, true, "STAMP\r\nPhone(MAC) FDB update success!\r\n\r\n"},
                    PartsCase{true, true,
                              "STAMP\r\nPhone(MAC) internal phonebook update success!\r\n\r\n"
                              "STAMP\r\nPhone(MAC) FDB update success!\r\n\r\n"}));

TEST_F(ExchangeTest, NoPartReadsAndWritesNothing) {
  EXPECT_EQ(Exchange(kHealthy), kExchangeNothingToDo);
  const auto sessions = Sessions(kHealthy, 1);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].kind, "read");
  EXPECT_EQ(sessions[0].outcome, "ok");
  EXPECT_EQ(sessions[0].requests, 64);
  EXPECT_EQ(LogText(), "");
}

TEST_F(ExchangeTest, ReadGivesThePhonesBlock) {
  const Block read = ReadBlock(kHealthy2);
  EXPECT_EQ(read, Stored(kHealthy2));
}

TEST_F(ExchangeTest, LoopbackRowIsAConfigErrorAndNothingIsWritten) {
  const Block before = ReadBlock(kHealthy);
  session_.bUpdateConfig = session_.bUpdatePhoneBook = true;
  EXPECT_EQ(Exchange(kHealthy), kExchangeConfigError);
  EXPECT_EQ(exchange_.FailureReason(), "the row's item 4 (IP address) refused by the encoder");
  EXPECT_EQ(NormalisedLog(), "STAMP\r\nERROR: Phone(" + Mac(kHealthy) + ") config error!\r\n\r\n");
  EXPECT_EQ(Stored(kHealthy), before);
  for (const auto& s : Sessions(kHealthy, 2)) EXPECT_EQ(s.kind, "read");
}

struct FailureCase {
  Phone phone;
  bool message;        // "tcp connection failed" shown
  std::string entry;   // after "STAMP\r\n"; MAC stands for the phone's
  std::string reason;  // what the outcome says to the user
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << "phone " << int(c.phone); }

class ExchangeFailure : public ExchangeTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ExchangeFailure, ReturnsLinkErrorAndLeavesThePhoneAsItWas) {
  const FailureCase& c = GetParam();
  Block before;
  const bool hadBlock = phonesim::ReadStoredBlock(State(), Addr(c.phone), before);
  FillAddressBuffers(session_);
  session_.bUpdatePhoneBook = session_.bUpdateFdb = true;
  EXPECT_EQ(Exchange(c.phone), kExchangeLinkError);
  EXPECT_EQ(exchange_.FailureReason(), c.reason);

  std::string entry = c.entry;
  entry.replace(entry.find("MAC"), 3, Mac(c.phone));
  EXPECT_EQ(NormalisedLog(), "STAMP\r\n" + entry + "\r\n\r\n");
  if (c.message) {
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Texts()[0], "tcp connection failed");
    EXPECT_EQ(ui_.Messages()[0].style, MessageStyle::kPlain);
  } else {
    EXPECT_TRUE(ui_.Messages().empty());
  }
  Block after;
  if (phonesim::ReadStoredBlock(State(), Addr(c.phone), after) && hadBlock) {
    EXPECT_EQ(after, before);
  }
  for (const auto& s : phonesim::ReadSessions(State(), Addr(c.phone))) EXPECT_FALSE(s.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ExchangeFailure,
    testing::Values(FailureCase{kRefusing, false, "ERROR: Phone(MAC) TCP/IP connect error!",
                                "refused by the phone"},
                    // Nothing listens there: on loopback, the kernel refuses too.
                    FailureCase{kAbsent, false, "ERROR: Phone(MAC) TCP/IP connect error!",
                                "refused by the phone"},
                    FailureCase{kSilent, true, "ERROR: Phone(MAC) TCP/IP connect error!",
                                "reply 1 of 64 missing after 1 s"},
                    FailureCase{kSplitting, true, "ERROR: Phone(MAC) TCP/IP connect error!",
                                "reply 1 of 64 missing after 1 s"},
                    FailureCase{kNoCommitAck, true, "ERROR: Phone(MAC) TCP/IP write error!",
                                "commit not acknowledged after 1 s"}));

TEST_F(ExchangeTest, NoCommitAckLeavesTheStoredBlock) {
  const Block before = ReadBlock(kNoCommitAck);
  session_.bUpdateFdb = true;
  session_.byFdbBuffer.fill('z');
  EXPECT_EQ(Exchange(kNoCommitAck), kExchangeLinkError);
  EXPECT_EQ(Stored(kNoCommitAck), before);
}

// A phone that answers each reply just inside its wait would hold the run for all 129 of them:
// the phone's whole exchange has a bound of its own, with its own reason.
TEST_F(ExchangeTest, OnePhonesWholeExchangeHasItsOwnBound) {
  PhoneExchange::Timeouts waits = kShortWaits;
  waits.phoneMs = 1500;  // 64 replies of 300 ms take 19 s
  PhoneExchange exchange(waits);
  session_.bUpdateFdb = true;
  EXPECT_EQ(Update(exchange, AddRow(kSlow), kSlow), kExchangeLinkError);
  EXPECT_EQ(exchange.FailureReason(), "the whole exchange with the phone took longer than 1.5 s");
  EXPECT_EQ(NormalisedLog(),
            "STAMP\r\nERROR: Phone(" + Mac(kSlow) + ") TCP/IP connect error!\r\n\r\n");
}

// A phone another run (another process) is updating is not touched: this run waits for it up
// to the phone's bound, then leaves it failed for a retry; once free it is updated as usual.
TEST_F(ExchangeTest, APhoneAnotherRunHoldsIsLeftForARetry) {
  PhoneLock other;
  ASSERT_TRUE(other.Acquire(Addr(kHealthy), 0));
  PhoneExchange::Timeouts waits = kShortWaits;
  waits.phoneMs = 300;
  PhoneExchange exchange(waits);
  session_.bUpdateFdb = true;
  const int row = AddRow(kHealthy);
  EXPECT_EQ(Update(exchange, row, kHealthy), kExchangeLinkError);
  EXPECT_EQ(exchange.FailureReason(), kPhoneBusyReason);
  EXPECT_EQ(NormalisedLog(), "STAMP\r\nERROR: Phone(" + Mac(kHealthy) +
                                 ") another run is updating this phone, not contacted!\r\n\r\n");
  EXPECT_TRUE(SessionsSoFar(kHealthy).empty());
  other.Release();
  EXPECT_EQ(Update(exchange, row, kHealthy), kExchangeSuccess);
}

// A run that only reads (a compare, a pull) never reads a phone in the middle of another run's
// write: it waits for the phone up to its bound, then leaves it with the same reason; once free
// the phone is read.
TEST_F(ExchangeTest, AReadWaitsForAnotherRunsWriteOrLeavesThePhone) {
  session_.exchangeTimeouts.phoneMs = 300;
  session_.bUpdateFdb = true;
  // Each kind of run on a phone of its own; each gives back its one phone's reason.
  struct Case {
    const char* name;
    int phone;
    std::function<std::string(int row)> run;
  };
  const std::vector<Case> cases = {{"compare", kHealthy,
                                    [&](int row) {
                                      CompareRun run(session_, ui_);
                                      EXPECT_TRUE(run.Start(PlanFor(session_, {row})));
                                      run.FollowToEnd();
                                      return run.Result().phones.at(0).reason;
                                    }},
                                   {"pull", kHealthy2, [&](int row) {
                                      PullRun run(session_, ui_);
                                      PullPlan plan;
                                      plan.rows = {PullRowOfTable(session_.phoneTable, row, true)};
                                      plan.outputPath = (dir_ / "pulled.csv").string();
                                      EXPECT_TRUE(run.Start(std::move(plan)));
                                      run.FollowToEnd();
                                      return run.Result().phones.at(0).status;
                                    }}};
  auto reads = [&](int phone) {
    std::size_t n = 0;
    for (const auto& s : SessionsSoFar(phone)) n += s.requests == 64 && !s.stored;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int row = AddRow(c.phone);
    PhoneLock other;
    ASSERT_TRUE(other.Acquire(Addr(c.phone), 0));
    const std::string busy = c.run(row);
    EXPECT_NE(busy.find(kPhoneBusyReason), std::string::npos) << busy;
    EXPECT_EQ(reads(c.phone), 0u);
    other.Release();
    const std::string freed = c.run(row);
    EXPECT_EQ(freed.find(kPhoneBusyReason), std::string::npos) << freed;
    EXPECT_EQ(reads(c.phone), 1u);
  }
}

TEST_F(ExchangeTest, MissingLogMeansNoConnection) {
  std::filesystem::remove(session_.strLogFilePath);
  session_.bUpdateFdb = true;
  EXPECT_EQ(Exchange(kHealthy), kExchangeLogError);
  EXPECT_EQ(exchange_.FailureReason(),
            "the update log file Log26-01-02-03-04-05.txt could not be opened");
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{"Open Log26-01-02-03-04-05.txt file error!"});
  EXPECT_EQ(ui_.Messages()[0].style, MessageStyle::kError);
  EXPECT_TRUE(SessionsSoFar(kHealthy).empty());
}

}  // namespace
