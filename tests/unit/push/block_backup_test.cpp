// The backup folder and its index: what a run keeps (private folder and files, every row before
// its write, then its outcome), the index's lines, and every way a folder or a block is refused.
#include "push/block_backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sha256.h"
#include "platform/text_file.h"
#include "push/config_block.h"
#include "support/temp_dir.h"

namespace {

using Block = std::vector<std::uint8_t>;

Block PhoneBlock(std::uint8_t last) {
  Block b(kConfigBlockSize);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 13 + last);
  const std::uint8_t mac[6] = {0x00, 0x1A, 0x6C, 0x01, 0x01, last};
  std::copy(mac, mac + 6, b.begin());
  return b;
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

unsigned Mode(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

const std::string kDigest(64, 'a');

TEST(BackupIndex, Lines) {
  const std::string digests = kDigest + "," + std::string(64, 'b');
  const std::string first = "3,00:1A:6C:01:01:65,192.168.1.101,26.12.22 11:20:58," + digests;
  const std::string header = BackupIndexHeader();
  std::string why;
  const std::optional<BackupIndex> index = ParseBackupIndex(
      header + first + ",sending\r\n\n" +                                    // line 3, line 4 empty
          "4,,192.168.1.102,t," + digests + ",commit unacknowledged\n" +     // 5: no MAC item
          "5,00:1A:6C:01:01:66,phone.example,t," + digests + ",written\n" +  // 6: not a quad
          "6,00:1A:6C:01:01:67,192.168.1.103,t,abc," + kDigest + ",written\n" +  // 7: short
          "../../etc/passwd,x,192.168.1.104,t," + digests + ",written\n" +       // 8: no row
          "7,00:1A:6C:01:01:68,192.168.1.105\n" +                                // 9: too few
          "8,m,192.168.1.106,t," + digests + ",done\n" +                         // 10: state
          first + ",written\n" +                                            // 11: row 3's outcome
          "3,00:1A:6C:01:01:65,192.168.1.109,t," + digests + ",written\n",  // 12: row 3 again
      &why);
  ASSERT_TRUE(index);
  ASSERT_EQ(index->entries.size(), 2u);
  const BackupEntry& e = index->entries[0];
  EXPECT_EQ(e.key, 3);
  EXPECT_EQ(e.file, "line-3.bin");
  EXPECT_EQ(e.mac, "00:1A:6C:01:01:65");
  EXPECT_EQ(e.address, "192.168.1.101");
  EXPECT_EQ(e.time, "26.12.22 11:20:58");
  EXPECT_EQ(e.sha256Read, kDigest);
  EXPECT_EQ(e.sha256Written, std::string(64, 'b'));
  EXPECT_EQ(e.state, kBackupWritten);  // the row's last line counts
  EXPECT_EQ(e.line, 3);
  EXPECT_EQ(index->entries[1].state, kBackupCommitUnacknowledged);
  EXPECT_EQ(index->entries[1].mac, "");
  EXPECT_EQ(BackupIndexLine(e), first + ",written\n");
  EXPECT_EQ(BackupFileName(e.key), "line-3.bin");
  // A MAC item can add neither a field nor a line.
  BackupEntry odd = e;
  odd.mac = "a,b\nc";
  EXPECT_EQ(BackupIndexLine(odd).substr(0, 8), "3,a?b?c,");

  std::vector<int> refusedLines;
  for (const RefusedEntry& r : index->refused) {
    refusedLines.push_back(r.line);
    EXPECT_FALSE(r.reason.empty());
  }
  EXPECT_EQ(refusedLines, (std::vector<int>{6, 7, 8, 9, 10, 12}));
  EXPECT_EQ(index->refused.back().reason, "line 3 is listed again with other blocks");

  // A folder of the format before, keyed by the phone-table row, is read as it was written.
  const std::optional<BackupIndex> byRow =
      ParseBackupIndex(BackupIndexHeader(BackupKey::kRow) + first + ",written\n", &why);
  ASSERT_TRUE(byRow);
  EXPECT_EQ(byRow->key, BackupKey::kRow);
  ASSERT_EQ(byRow->entries.size(), 1u);
  EXPECT_EQ(byRow->entries[0].file, "row-3.bin");
  EXPECT_EQ(BackupIndexHeader(BackupKey::kRow),
            "Telvira configuration backup 2\nRow,MAC address,IP address,Time,SHA-256 read,"
            "SHA-256 written,State\n");

  for (const char* text : {"", "MAC address,IP address\n",
                           "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23\n"}) {
    EXPECT_FALSE(ParseBackupIndex(text, &why)) << text;
    EXPECT_EQ(why, "");
  }
  // A backup of the first format is told apart from a file that is no backup.
  EXPECT_FALSE(
      ParseBackupIndex("Telvira configuration backup 1\nMAC address,IP address,Time,"
                       "SHA-256\n",
                       &why));
  EXPECT_NE(why.find("earlier version"), std::string::npos) << why;
}

TEST(BlockBackup, KeepsEveryRowPrivatelyBeforeItsWrite) {
  TempDir dir("telvira-backup");
  // A umask that would leave the folder unwritable and the files readable by all.
  const mode_t umaskBefore = ::umask(0222);
  BlockBackup backup(dir.path(), "26-12-22-11-20-58");
  EXPECT_EQ(backup.Folder(), "");  // nothing kept: no folder

  const Block a = PhoneBlock(0x65), patched = PhoneBlock(0x70), b = PhoneBlock(0x66);
  KeptBlock keptA, keptB;
  std::string reason;
  ASSERT_TRUE(
      backup.Keep(a.data(), patched.data(), 3, "00:1A:6C:01:01:65", "192.168.1.101", keptA, reason))
      << reason;
  ASSERT_TRUE(
      backup.Keep(b.data(), patched.data(), 5, "00:1A:6C:01:01:66", "192.168.1.102", keptB, reason))
      << reason;
  const std::filesystem::path folder = dir.path() / "Backup26-12-22-11-20-58";
  // Before any outcome both rows are in the index, as sent.
  std::string why;
  std::optional<BackupIndex> index = LoadBackupFolder(folder, why);
  ASSERT_TRUE(index) << why;
  ASSERT_EQ(index->entries.size(), 2u);
  EXPECT_EQ(index->entries[1].state, kBackupSending);
  EXPECT_TRUE(backup.Finish(keptA, kBackupWritten));
  EXPECT_TRUE(backup.Finish(keptB, kBackupNotWritten));

  ::umask(umaskBefore);
  EXPECT_EQ(backup.Folder(), folder.string());
  EXPECT_EQ(Mode(folder), 0700u);
  EXPECT_EQ(Mode(folder / "index.txt"), 0600u);
  EXPECT_EQ(Mode(folder / "line-3.bin"), 0600u);
  EXPECT_EQ(Read(folder / "line-5.bin"), std::string(b.begin(), b.end()));

  index = LoadBackupFolder(folder, why);
  ASSERT_TRUE(index) << why;
  ASSERT_EQ(index->entries.size(), 2u);
  EXPECT_EQ(index->entries[0].address, "192.168.1.101");
  EXPECT_EQ(index->entries[0].state, kBackupWritten);
  EXPECT_EQ(index->entries[1].state, kBackupNotWritten);
  EXPECT_EQ(index->entries[0].sha256Read, BlockSha256(a.data()));
  EXPECT_EQ(index->entries[0].sha256Written, BlockSha256(patched.data()));
  Block stored;
  ASSERT_TRUE(LoadStoredBlock(folder, index->entries[0], stored, why)) << why;
  EXPECT_EQ(stored, a);

  // A second run of the same second gets a folder of its own.
  BlockBackup second(dir.path(), "26-12-22-11-20-58");
  ASSERT_TRUE(second.Keep(a.data(), a.data(), 3, "", "192.168.1.101", keptA, reason));
  EXPECT_EQ(second.Folder(), (dir.path() / "Backup26-12-22-11-20-58-2").string());
  // A row whose line is not known has no name for its block: it is not kept (nor written).
  EXPECT_FALSE(second.Keep(a.data(), a.data(), 0, "", "192.168.1.102", keptB, reason));
  EXPECT_EQ(reason, "the row's line in the configuration file is not known");
}

TEST(BlockBackup, RefusedFoldersAndBlocks) {
  TempDir dir("telvira-backup");
  const std::filesystem::path folder = dir.path() / "Backup";
  std::string reason;
  EXPECT_FALSE(LoadBackupFolder(folder, reason));
  EXPECT_EQ(reason, folder.string() + " is not a folder");
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(LoadBackupFolder(folder, reason));
  EXPECT_EQ(reason, folder.string() + " is not a backup folder (it holds no index.txt)");
  WriteBinaryFile(folder / "index.txt", "Update result,Update time\n");
  EXPECT_FALSE(LoadBackupFolder(folder, reason));
  EXPECT_EQ(reason, folder.string() +
                        " is not a backup folder (its index.txt is not a backup "
                        "index)");

  const Block good = PhoneBlock(0x65);
  const std::string bytes(good.begin(), good.end());
  BackupEntry entry;
  entry.key = 3;
  entry.file = "line-3.bin";
  entry.mac = "00:1A:6C:01:01:65";
  entry.address = "192.168.1.101";
  entry.sha256Read = entry.sha256Written = Sha256Hex(bytes);
  const std::string file = "line-3.bin";
  struct Case {
    std::string stored;  // the file's bytes; none: no file
    BackupEntry entry;
    std::string reason;
  };
  std::string flipped = bytes;
  flipped[500] ^= 1;
  const std::string shorter = bytes.substr(0, 8191);
  BackupEntry shorterEntry = entry;
  shorterEntry.sha256Read = Sha256Hex(shorter);
  const Case cases[] = {
      {"", entry, "the backup file " + file + " is missing or cannot be read"},
      {shorter, shorterEntry, "the backup file " + file + " is not 8192 bytes long"},
      {bytes + "x", entry, "the backup file " + file + " is not 8192 bytes long"},
      {flipped, entry, "the backup file " + file + " does not match its SHA-256 in the index"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder / file);
    if (!c.stored.empty()) WriteBinaryFile(folder / file, c.stored);
    Block block;
    EXPECT_FALSE(LoadStoredBlock(folder, c.entry, block, reason));
    EXPECT_EQ(reason, c.reason);
  }
}

}  // namespace
