// The exchange with a backup and with "Skip phones already in line", against loopback phones:
// the block as read is kept before the write and indexed once written; a phone already in line
// is not written and not kept; a block that cannot be kept is not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/restore_run.h"
#include "phonesim_fixture.h"
#include "platform/sha256.h"
#include "push/block_backup.h"
#include "push/block_diff.h"

namespace {

class ExchangeBackupTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    for (std::size_t i = 0; i < session_.byPhoneBookBuffer.size(); ++i)
      session_.byPhoneBookBuffer[i] = static_cast<std::uint8_t>('a' + i % 26);
    session_.nPhoneBookCount = 20;
    session_.bUpdatePhoneBook = true;  // loopback rows never pass the encoder's address checks
  }
  // Replaces the phone's stored block, as another tool (or an impostor) would.
  void Store(int phone, const Block& block) {
    const std::string path = phonesim::BlockPath(State(), Addr(phone));
    {
      std::ofstream out(path + ".new", std::ios::binary);
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<long>(block.size()));
    }
    std::filesystem::rename(path + ".new", path);
  }
  std::optional<BackupIndex> Index(const std::string& folder) {
    std::string reason;
    auto index = LoadBackupFolder(folder, reason);
    EXPECT_TRUE(index) << reason;
    return index;
  }
  std::vector<std::string> Kinds(int phone) {
    std::vector<std::string> kinds;
    for (const auto& s : SessionsSoFar(phone)) kinds.push_back(s.kind);
    return kinds;
  }
};

TEST_F(ExchangeBackupTest, KeepsTheBlockAsReadThenSkipsThePhoneInLine) {
  const Block asRead = ReadBlock(kHealthy);
  BlockBackup backup(dir_, "26-12-22-11-20-58");
  PhoneExchange exchange(kShortWaits);
  exchange.SetBackup(&backup);
  const int row = AddRow(kHealthy);
  ASSERT_EQ(Update(exchange, row, kHealthy), kExchangeSuccess);

  std::string reason;
  const auto index = LoadBackupFolder(backup.Folder(), reason);
  ASSERT_TRUE(index) << reason;
  ASSERT_EQ(index->entries.size(), 1u);
  EXPECT_EQ(index->entries[0].address, Addr(kHealthy));
  Block kept;
  ASSERT_TRUE(LoadStoredBlock(backup.Folder(), index->entries[0], kept, reason)) << reason;
  EXPECT_EQ(kept, asRead);
  EXPECT_NE(Stored(kHealthy), asRead);

  // The same push again: the block already holds it.
  session_.bSkipUnchanged = true;
  EXPECT_EQ(Update(exchange, row, kHealthy), kExchangeUnchanged);
  EXPECT_EQ(StatusText(kExchangeUnchanged, "PhoneBook"), "Success: PhoneBook (unchanged)");
  EXPECT_EQ(Kinds(kHealthy), (std::vector<std::string>{"read", "read", "write", "read"}));
  EXPECT_NE(NormalisedLog().find("STAMP\r\nPhone(" + Mac(kHealthy) +
                                 ") internal phonebook already in line, not written!\r\n\r\n"),
            std::string::npos)
      << NormalisedLog();
  ASSERT_TRUE(LoadBackupFolder(backup.Folder(), reason));
  EXPECT_EQ(LoadBackupFolder(backup.Folder(), reason)->entries.size(), 1u);
}

TEST_F(ExchangeBackupTest, ABlockThatCannotBeKeptIsNotWritten) {
  const Block asRead = ReadBlock(kHealthy2);
  BlockBackup backup(dir_ / "no-such-folder", "26-12-22-11-20-58");
  PhoneExchange exchange(kShortWaits);
  exchange.SetBackup(&backup);
  EXPECT_EQ(Update(exchange, AddRow(kHealthy2), kHealthy2), kExchangeBackupError);
  EXPECT_NE(exchange.FailureReason().find("the backup of its block failed"), std::string::npos);
  EXPECT_EQ(StatusText(kExchangeBackupError, "PhoneBook"), "Fail: PhoneBook");
  EXPECT_EQ(Kinds(kHealthy2), (std::vector<std::string>{"read", "read"}));
  EXPECT_EQ(Stored(kHealthy2), asRead);
}

// Two phones whose blocks begin with the same six bytes (a clone, an impostor) are two rows of
// the run: each keeps its own block, and neither knocks the other out of the index.
TEST_F(ExchangeBackupTest, EveryRowKeepsItsOwnBlockWhateverTheBlockHolds) {
  const Block real = ReadBlock(kHealthy);
  Block impostor = ReadBlock(kHealthy2);
  std::copy(real.begin(), real.begin() + 6, impostor.begin());
  Store(kHealthy2, impostor);

  BlockBackup backup(dir_, "26-12-22-11-20-58");
  PhoneExchange exchange(kShortWaits);
  exchange.SetBackup(&backup);
  ASSERT_EQ(Update(exchange, AddRow(kHealthy), kHealthy), kExchangeSuccess);
  ASSERT_EQ(Update(exchange, AddRow(kHealthy2), kHealthy2), kExchangeSuccess);

  const auto index = Index(backup.Folder());
  ASSERT_TRUE(index);
  ASSERT_EQ(index->entries.size(), 2u);
  const Block* asRead[] = {&real, &impostor};
  const int phones[] = {kHealthy, kHealthy2};
  for (std::size_t i = 0; i < 2; ++i) {
    const BackupEntry& e = index->entries[i];
    EXPECT_EQ(e.address, Addr(phones[i]));
    EXPECT_EQ(e.mac, Mac(phones[i]));
    EXPECT_EQ(e.state, kBackupWritten);
    const Block now = Stored(phones[i]);
    EXPECT_EQ(e.sha256Written, Sha256Hex({reinterpret_cast<const char*>(now.data()), now.size()}));
    Block kept;
    std::string reason;
    ASSERT_TRUE(LoadStoredBlock(backup.Folder(), e, kept, reason)) << reason;
    EXPECT_EQ(kept, *asRead[i]);
  }
}

// A phone that stored the block but never acknowledged the commit has the new settings: its
// backup stays, marked so.
TEST_F(ExchangeBackupTest, APhoneSentABlockKeepsItsBackupWhateverTheOutcome) {
  const Block asRead = ReadBlock(kNoCommitAck);
  BlockBackup backup(dir_, "26-12-22-11-20-58");
  PhoneExchange exchange(kShortWaits);
  exchange.SetBackup(&backup);
  ASSERT_EQ(Update(exchange, AddRow(kNoCommitAck), kNoCommitAck), kExchangeLinkError);
  const auto index = Index(backup.Folder());
  ASSERT_TRUE(index);
  ASSERT_EQ(index->entries.size(), 1u);
  EXPECT_EQ(index->entries[0].state, kBackupCommitUnacknowledged);
  Block kept;
  std::string reason;
  ASSERT_TRUE(LoadStoredBlock(backup.Folder(), index->entries[0], kept, reason)) << reason;
  EXPECT_EQ(kept, asRead);
}

// A restore writes only a phone that still holds what the run wrote; any other block is
// refused as changed since the run (unless forced), a phone already back is left alone, and
// every block a restore overwrites is kept so that the restore can be undone.
TEST_F(ExchangeBackupTest, RestoreWritesOnlyPhonesThatHoldWhatTheRunWrote) {
  const Block before1 = ReadBlock(kHealthy), before2 = ReadBlock(kHealthy2);
  BlockBackup backup(dir_, "26-12-22-11-20-58");
  {
    PhoneExchange exchange(kShortWaits);
    exchange.SetBackup(&backup);
    ASSERT_EQ(Update(exchange, AddRow(kHealthy), kHealthy), kExchangeSuccess);
    ASSERT_EQ(Update(exchange, AddRow(kHealthy2), kHealthy2), kExchangeSuccess);
  }
  const Block pushed2 = Stored(kHealthy2);
  // Someone else has since written phone 1.
  Block changed = Stored(kHealthy);
  changed[4000] ^= 0x55;
  Store(kHealthy, changed);

  auto restore = [&](bool force) {
    RestoreRun run(session_, ui_);
    run.SetForce(force);
    EXPECT_TRUE(run.Start(backup.Folder()));
    run.FollowToEnd();
    return run.Result();
  };
  RunResult result = restore(false);
  ASSERT_EQ(result.phones.size(), 2u);
  EXPECT_EQ(result.phones[0].status, kRestoreRefused);
  EXPECT_NE(result.phones[0].reason.find("changed since the run"), std::string::npos)
      << result.phones[0].reason;
  EXPECT_EQ(result.phones[1].status, kRestoreSuccess);
  EXPECT_EQ(Stored(kHealthy), changed);
  EXPECT_EQ(Stored(kHealthy2), before2);

  // The restore kept what it overwrote: phone 2's pushed block.
  ASSERT_FALSE(result.backupPath.empty());
  const auto undo = Index(result.backupPath);
  ASSERT_TRUE(undo);
  ASSERT_EQ(undo->entries.size(), 1u);
  Block kept;
  std::string reason;
  ASSERT_TRUE(LoadStoredBlock(result.backupPath, undo->entries[0], kept, reason)) << reason;
  EXPECT_EQ(kept, pushed2);

  // Forced: phone 1 goes back too; phone 2 already holds its block and is not written again.
  auto writes = [&](int phone) {
    const std::vector<std::string> kinds = Kinds(phone);
    return std::count(kinds.begin(), kinds.end(), "write");
  };
  const auto writesBefore = writes(kHealthy2);
  result = restore(true);
  ASSERT_EQ(result.phones.size(), 2u);
  EXPECT_EQ(result.phones[0].status, kRestoreSuccess);
  EXPECT_EQ(result.phones[1].status, kRestoreUnchanged);
  EXPECT_EQ(Stored(kHealthy), before1);
  EXPECT_EQ(writes(kHealthy2), writesBefore);
}

// A folder of the format before (files named by phone-table row) is still restored, and the
// restore keeps what it overwrites the same way, so that its own folder reads alike.
TEST_F(ExchangeBackupTest, AFolderOfTheFormatBeforeIsStillRestored) {
  const Block before = ReadBlock(kHealthy);
  BlockBackup backup(dir_, "26-12-22-11-20-58", BackupKey::kRow);
  {
    PhoneExchange exchange(kShortWaits);
    exchange.SetBackup(&backup);
    ASSERT_EQ(Update(exchange, AddRow(kHealthy), kHealthy), kExchangeSuccess);
  }
  const Block pushed = Stored(kHealthy);
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(backup.Folder()) / "row-3.bin"));
  RestoreRun run(session_, ui_);
  ASSERT_TRUE(run.Start(backup.Folder()));
  run.FollowToEnd();
  ASSERT_EQ(run.Result().phones.size(), 1u);
  EXPECT_EQ(run.Result().phones[0].status, kRestoreSuccess);
  EXPECT_EQ(Stored(kHealthy), before);
  const auto undo = Index(run.Result().backupPath);
  ASSERT_TRUE(undo);
  EXPECT_EQ(undo->key, BackupKey::kRow);
  ASSERT_EQ(undo->entries.size(), 1u);
  EXPECT_EQ(undo->entries[0].file, "row-3.bin");
  Block kept;
  std::string reason;
  ASSERT_TRUE(LoadStoredBlock(run.Result().backupPath, undo->entries[0], kept, reason)) << reason;
  EXPECT_EQ(kept, pushed);
}

}  // namespace
