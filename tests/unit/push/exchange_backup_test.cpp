// The exchange with a backup and with "Skip phones already in line", against loopback phones:
// the block as read is kept before the write and indexed once written; a phone already in line
// is not written and not kept; a block that cannot be kept is not written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phonesim_fixture.h"
#include "platform/sha256.h"
#include "push/block_backup.h"
#include "push/block_diff.h"

namespace {

class ExchangeBackupTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    for (std::size_t i = 0; i < byPhoneBookBuffer.size(); ++i)
      byPhoneBookBuffer[i] = static_cast<std::uint8_t>('a' + i % 26);
    nPhoneBookCount = 20;
    bUpdatePhoneBook = true;  // loopback rows never pass the encoder's address checks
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
  ASSERT_EQ(exchange.UpdatePhoneSetting(row, Peer(kHealthy)), kExchangeSuccess);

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
  bSkipUnchanged = true;
  EXPECT_EQ(exchange.UpdatePhoneSetting(row, Peer(kHealthy)), kExchangeUnchanged);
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
  EXPECT_EQ(exchange.UpdatePhoneSetting(AddRow(kHealthy2), Peer(kHealthy2)), kExchangeBackupError);
  EXPECT_NE(exchange.FailureReason().find("the backup of its block failed"), std::string::npos);
  EXPECT_EQ(StatusText(kExchangeBackupError, "PhoneBook"), "Fail: PhoneBook");
  EXPECT_EQ(Kinds(kHealthy2), (std::vector<std::string>{"read", "read"}));
  EXPECT_EQ(Stored(kHealthy2), asRead);
}

}  // namespace
