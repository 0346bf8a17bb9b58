/*
 * Compares the main window's title, the confirmation texts and the recent-files list with expected
 * strings. Confirmations are searched for fragments, so the wording around those may change, while
 * titles, sizes and lists must match exactly. The recent-files steps depend on their order, as
 * each works on the list the step before left.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "window/recent_files.h"
#include "window/run_confirmations.h"
#include "window/window_title.h"

namespace {

TEST(WindowTextsTest, TheTitleNamesTheLoadedFileFirst) {
  EXPECT_EQ(MainWindowTitle(""), "Telvira Version2.2");
  EXPECT_EQ(MainWindowTitle("fleet.csv"), "fleet.csv - Telvira Version2.2");
}

TEST(WindowTextsTest, ConfirmationsNameThePhonesAndTheImage) {
  std::vector<ConfirmPhone> phones;
  // MAC endings run from 10 to 21 and addresses from .101 to .112, so .110 is the tenth phone and
  // .111 the first left unnamed.
  for (int i = 0; i < 12; ++i)
    phones.push_back(
        {"00:1f:c6:00:01:" + std::to_string(10 + i), "192.168.1." + std::to_string(101 + i)});

  const std::string restore =
      RestoreConfirmText({phones[0], {"", "10.0.0.9"}}, "/srv/Backup26-12-25");
  EXPECT_NE(restore.find("/srv/Backup26-12-25"), std::string::npos);
  EXPECT_NE(restore.find("to 2 phones:\n    00:1f:c6:00:01:10  192.168.1.101\n"),
            std::string::npos);
  EXPECT_NE(restore.find("(no MAC address)  10.0.0.9"), std::string::npos);
  EXPECT_NE(restore.find("Compare first"), std::string::npos);

  // 1572864 / 1048576 gives the 1.5 MB. The 2 passed here is the skip count; "2 phones more" comes
  // from 12 - 10.
  const std::string firmware = FirmwareConfirmText(phones, 2, "fw-2.3.bin", 1572864);
  EXPECT_NE(firmware.find("fw-2.3.bin (1.5 MB, 1572864 bytes)\nto 12 phones:"), std::string::npos);
  // Ten phones are named, the rest counted.
  EXPECT_NE(firmware.find("192.168.1.110\n    and 2 phones more\n"), std::string::npos);
  EXPECT_EQ(firmware.find("192.168.1.111"), std::string::npos);
  EXPECT_NE(firmware.find("2 phones of the list will be skipped"), std::string::npos);
  EXPECT_EQ(FirmwareConfirmText({phones[0]}, 0, "a", 1).find("skipped"), std::string::npos);

  EXPECT_EQ(SizeText(1), "1 byte");
  EXPECT_EQ(SizeText(1023), "1023 bytes");
  EXPECT_EQ(SizeText(524288), "512 KB");
}

TEST(WindowTextsTest, RecentFilesKeepTheLastFiveNewestFirst) {
  TempDir hive;
  ::setenv("TELVIRA_HKCU", hive.path().c_str(), 1);
  EXPECT_TRUE(ReadRecentFiles().empty());
  // Six paths for five places: the oldest, /a.csv, drops out.
  for (const char* path : {"/a.csv", "/b.csv", "/c.csv", "/d.csv", "/e.csv", "/f.csv"})
    RememberRecentFile(path);
  EXPECT_EQ(ReadRecentFiles(),
            (std::vector<std::string>{"/f.csv", "/e.csv", "/d.csv", "/c.csv", "/b.csv"}));
  // Opening one again moves it up without a second entry.
  EXPECT_EQ(RememberRecentFile("/c.csv"),
            (std::vector<std::string>{"/c.csv", "/f.csv", "/e.csv", "/d.csv", "/b.csv"}));
  EXPECT_EQ(ForgetRecentFile("/f.csv"),
            (std::vector<std::string>{"/c.csv", "/e.csv", "/d.csv", "/b.csv"}));
  // Reading again shows that the removal was stored, not just returned.
  EXPECT_EQ(ReadRecentFiles().size(), 4u);
  ::unsetenv("TELVIRA_HKCU");
}

}  // namespace
