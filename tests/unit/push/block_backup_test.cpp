// The backup folder and its index: what a run keeps (private folder and files, only written
// phones indexed), the index's lines, and every way a folder or a stored block is refused.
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
  const std::string good = "00:1A:6C:01:01:65,192.168.1.101,26.12.22 11:20:58," + kDigest;
  const std::string header = BackupIndexHeader();
  const std::optional<BackupIndex> index =
      ParseBackupIndex(header + good + "\r\n\n" +  // line 3, line 4 empty
                       "00:1a:6c:01:01:65,192.168.1.101,t," + kDigest + "\n" +  // 5: lower-case MAC
                       "00:1A:6C:01:01:66,phone.example,t," + kDigest + "\n" +  // 6: not a quad
                       "00:1A:6C:01:01:67,192.168.1.103,t,abc\n" +              // 7: short digest
                       "../../etc/passwd,192.168.1.104,t," + kDigest + "\n" +   // 8: no MAC
                       "00:1A:6C:01:01:68,192.168.1.105\n" +                    // 9: too few fields
                       good + "\n");                                            // 10: listed twice
  ASSERT_TRUE(index);
  ASSERT_EQ(index->entries.size(), 1u);
  const BackupEntry& e = index->entries[0];
  EXPECT_EQ(e.mac, "00:1A:6C:01:01:65");
  EXPECT_EQ(e.address, "192.168.1.101");
  EXPECT_EQ(e.time, "26.12.22 11:20:58");
  EXPECT_EQ(e.sha256, kDigest);
  EXPECT_EQ(e.line, 3);
  EXPECT_EQ(BackupIndexLine(e), good + "\n");
  EXPECT_EQ(BackupFileName(e.mac), "00-1A-6C-01-01-65.bin");

  std::vector<int> refusedLines;
  for (const RefusedEntry& r : index->refused) {
    refusedLines.push_back(r.line);
    EXPECT_FALSE(r.reason.empty());
  }
  EXPECT_EQ(refusedLines, (std::vector<int>{5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(index->refused.back().reason, "the MAC address 00:1A:6C:01:01:65 is listed twice");

  for (const char* text : {"", "Telvira configuration backup 1\n", "MAC address,IP address\n",
                           "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23\n"})
    EXPECT_FALSE(ParseBackupIndex(text)) << text;
}

TEST(BlockBackup, KeepsWrittenPhonesPrivately) {
  TempDir dir("telvira-backup");
  // A umask that would leave the folder unwritable and the files readable by all.
  const mode_t umaskBefore = ::umask(0222);
  BlockBackup backup(dir.path(), "26-12-22-11-20-58");
  EXPECT_EQ(backup.Folder(), "");  // nothing kept: no folder

  const Block written = PhoneBlock(0x65), failed = PhoneBlock(0x66);
  KeptBlock a, b, again;
  std::string reason;
  ASSERT_TRUE(backup.Keep(written.data(), "192.168.1.101", a, reason)) << reason;
  ASSERT_TRUE(backup.Keep(failed.data(), "192.168.1.102", b, reason)) << reason;
  backup.Written(a);
  backup.NotWritten(b);
  // A second row of the same phone keeps nothing over the block from before the run.
  const Block patched = PhoneBlock(0x65);
  ASSERT_TRUE(backup.Keep(patched.data(), "192.168.1.101", again, reason));
  EXPECT_FALSE(again.ownsFile);
  backup.Written(again);

  ::umask(umaskBefore);
  const std::filesystem::path folder = dir.path() / "Backup26-12-22-11-20-58";
  EXPECT_EQ(backup.Folder(), folder.string());
  EXPECT_EQ(Mode(folder), 0700u);
  EXPECT_EQ(Mode(folder / "index.txt"), 0600u);
  EXPECT_EQ(Mode(folder / "00-1A-6C-01-01-65.bin"), 0600u);
  EXPECT_FALSE(std::filesystem::exists(folder / "00-1A-6C-01-01-66.bin"));
  EXPECT_EQ(Read(folder / "00-1A-6C-01-01-65.bin"), std::string(written.begin(), written.end()));

  std::string why;
  const std::optional<BackupIndex> index = LoadBackupFolder(folder, why);
  ASSERT_TRUE(index) << why;
  ASSERT_EQ(index->entries.size(), 1u);
  EXPECT_EQ(index->entries[0].mac, "00:1A:6C:01:01:65");
  EXPECT_EQ(index->entries[0].address, "192.168.1.101");
  EXPECT_EQ(index->entries[0].sha256,
            Sha256Hex({reinterpret_cast<const char*>(written.data()), written.size()}));
  Block stored;
  ASSERT_TRUE(LoadStoredBlock(folder, index->entries[0], stored, why)) << why;
  EXPECT_EQ(stored, written);

  // A second run of the same second gets a folder of its own.
  BlockBackup second(dir.path(), "26-12-22-11-20-58");
  ASSERT_TRUE(second.Keep(written.data(), "192.168.1.101", a, reason));
  EXPECT_EQ(second.Folder(), (dir.path() / "Backup26-12-22-11-20-58-2").string());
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
  const BackupEntry entry{"00:1A:6C:01:01:65", "192.168.1.101", "t", Sha256Hex(bytes), 3};
  const std::string file = "00-1A-6C-01-01-65.bin";
  Block other = PhoneBlock(0x66);
  struct Case {
    std::string stored;  // the file's bytes; none: no file
    BackupEntry entry;
    std::string reason;
  };
  BackupEntry otherMac = entry;
  otherMac.sha256 = Sha256Hex(std::string(other.begin(), other.end()));
  std::string flipped = bytes;
  flipped[500] ^= 1;
  const std::string shorter = bytes.substr(0, 8191);
  BackupEntry shorterEntry = entry;
  shorterEntry.sha256 = Sha256Hex(shorter);
  const Case cases[] = {
      {"", entry, "the backup file " + file + " is missing or cannot be read"},
      {shorter, shorterEntry, "the backup file " + file + " is not 8192 bytes long"},
      {bytes + "x", entry, "the backup file " + file + " is not 8192 bytes long"},
      {flipped, entry, "the backup file " + file + " does not match its SHA-256 in the index"},
      {std::string(other.begin(), other.end()), otherMac,
       "the backup file " + file + " holds the block of 00:1A:6C:01:01:66, not of " + entry.mac},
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
