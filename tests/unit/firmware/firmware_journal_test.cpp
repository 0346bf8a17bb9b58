// The journal of a firmware run: private, whole entries, and only one that no live run holds
// counts as left by a killed run.
#include "firmware/firmware_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FirmwareJournal, PrivateWholeEntriesAndOnlyALeftOneIsNamed) {
  TempDir dir("telvira-journal");
  const fs::path log = dir.path() / "Log26-12-25-10-00-00.txt";
  std::ofstream(log) << "load report\r\n";
  const mode_t before = ::umask(0);
  FirmwareJournal live;
  ASSERT_TRUE(live.Create(log));
  ::umask(before);
  EXPECT_EQ(fs::status(live.Path()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(live.Append("T\nPhone(00:1f:c6:00:00:01) Transfer firmware finished!\n\n"));
  EXPECT_EQ(ReadAll(live.Path()),
            "T\r\nPhone(00:1f:c6:00:00:01) Transfer firmware finished!\r\n\r\n");

  // A second run's journal beside the first never takes its name; neither is left while open.
  auto other = std::make_unique<FirmwareJournal>();
  ASSERT_TRUE(other->Create(log));
  EXPECT_NE(other->Path(), live.Path());
  EXPECT_TRUE(LeftFirmwareJournals(log).empty());

  // Closed without its report (a killed run): named. Removed after the report: gone.
  const fs::path leftPath = other->Path();
  other.reset();
  EXPECT_EQ(LeftFirmwareJournals(log), std::vector<fs::path>{leftPath});
  live.Remove();
  EXPECT_FALSE(fs::exists(live.Path()));
  EXPECT_EQ(LeftFirmwareJournals(dir.path() / "Log-another.txt"), std::vector<fs::path>{leftPath});
}

}  // namespace
