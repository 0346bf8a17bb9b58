// The loader check, the "/?" switch, the state log key and the start directory, the chooser
// filter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/chooser_filter.h"
#include "app/firmware_loader_check.h"
#include "app/main_window_life.h"
#include "app/session.h"
#include "platform/build_info.h"
#include "platform/registry.h"
#include "support/scripted_ui_host.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Three ways to have no loader: an empty folder, a folder of the loader's name and an empty path.
// Each has to tell the user once, hence the 3 messages.
TEST(CheckFirmwareLoader, MissingLoaderIsToldWithItsName) {
  TempDir dir;
  ScriptedUiHost host;
  EXPECT_FALSE(CheckFirmwareLoader(host, dir.path()));
  fs::create_directory(dir.path() / "Loadmule");  // a folder is not a program
  EXPECT_FALSE(CheckFirmwareLoader(host, dir.path()));
  EXPECT_FALSE(CheckFirmwareLoader(host, fs::path()));
  ASSERT_EQ(host.Texts().size(), 3u);
  for (const auto& m : host.Texts())
    EXPECT_EQ(m, "Can't find program:Loadmule \nPls check if you have correct version tool!");
  EXPECT_EQ(host.Messages()[0].style, MessageStyle::kPlain);
}

TEST(CheckFirmwareLoader, PresentLoaderPasses) {
  TempDir dir;
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // check. It gets no execute permission: being a regular file is enough to pass.
  std::ofstream(dir.path() / "Loadmule") << "#!/bin/sh\n";
  ScriptedUiHost host;
  EXPECT_TRUE(CheckFirmwareLoader(host, dir.path()));
  EXPECT_TRUE(host.Texts().empty());
}

TEST(CheckFirmwareLoader, LooksBesideTheRunningProgram) {
  // /proc/self/exe is the kernel's link to the running binary, so the expected folder does not
  // depend on the current directory or on how the test was started.
  EXPECT_EQ(ExecutableFolder(), fs::canonical("/proc/self/exe").parent_path());
}

// An install keeps the loader in lib/telvira beside bin; a loader beside the program wins.
TEST(LoaderFolder, BesideTheProgramThenTheInstalledHelperFolder) {
  struct Case {
    bool beside, installed;
    const char* expected;  // relative to the prefix
  };
  // With no loader in either place the program's own folder comes back, not an empty path.
  for (const Case& c : {Case{true, true, "bin"}, Case{false, true, "lib/telvira"},
                        Case{true, false, "bin"}, Case{false, false, "bin"}}) {
    TempDir prefix;
    fs::create_directories(prefix.path() / "bin");
    // Both folders exist in every case, so that the loader file alone decides: an empty
    // lib/telvira must not be taken.
    fs::create_directories(prefix.path() / "lib/telvira");
    if (c.beside) std::ofstream(prefix.path() / "bin/Loadmule") << "#!/bin/sh\n";
    if (c.installed) std::ofstream(prefix.path() / "lib/telvira/Loadmule") << "#!/bin/sh\n";
    EXPECT_EQ(LoaderFolder(prefix.path() / "bin"), prefix.path() / c.expected)
        << "beside " << c.beside << ", installed " << c.installed;
  }
  // One level up from bin, then down again: /usr/bin leads to /usr and from there to lib/telvira.
  EXPECT_EQ(InstalledHelperFolder("/usr/bin"), fs::path("/usr/lib/telvira"));
  EXPECT_TRUE(LoaderFolder(fs::path()).empty());
}

TEST(BuildInfo, OnlyALoneSlashQuestionMarkCounts) {
  struct Case {
    std::vector<std::string> args;
    bool shows;
  };
  // A tab ends the switch and what follows it is ignored, but a space does not: "/?\tmore" counts
  // and "/? " does not. A second argument spoils even a correct first one.
  const Case cases[] = {
      {{"/?"}, true},       {{"/?\tmore"}, true}, {{}, false},        {{"/? "}, false},
      {{"/?", "x"}, false}, {{"-?"}, false},      {{"x\t/?"}, false}, {{"/?x"}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsBuildInfoSwitch(c.args), c.shows) << (c.args.empty() ? "" : c.args[0]);
  // Date and time are passed in, in the form of __DATE__ and __TIME__, so the text does not change
  // with each build.
  EXPECT_EQ(BuildInfoText("Apr 27 2006", "13:22:05"),
            "Released info:\n----------------------\nDate:Apr 27 2006\nTime:13:22:05");
}

TEST(MainWindowLife, StateLogKeyLivesWithTheWindow) {
  // A registry folder of the test's own, named through TELVIRA_HKCU and removed with the object.
  TempDir hive;
  ::setenv("TELVIRA_HKCU", hive.path().c_str(), 1);
  Session session;

  OnMainWindowOpened(session);
  EXPECT_TRUE(Registry::KeyExists(kStateLogKey));
  // The start directory is kept with a closing slash.
  EXPECT_EQ(session.strStartDir, fs::current_path().string() + "/");

  // A loader's result left in the key must not survive the window.
  ASSERT_TRUE(Registry::WriteValue(kStateLogKey, "item0", "Transfer firmware finished!", false));
  OnMainWindowDestroyed();
  EXPECT_FALSE(Registry::KeyExists(kStateLogKey));

  // A run of another process reports into a subkey of its own: the window's close leaves it,
  // and the key around it, alone.
  OnMainWindowOpened(session);
  const std::string otherRun = std::string(kStateLogKey) + "/4242-1-0";
  ASSERT_TRUE(Registry::WriteValue(kStateLogKey, "item0", "Transfer firmware finished!", false));
  ASSERT_TRUE(Registry::WriteValue(otherRun, "item0", "Invalid update method"));
  OnMainWindowDestroyed();
  // Both values are called item0; only the one directly in the key goes, so the close has to tell
  // the key's own values from those of its subkeys.
  EXPECT_EQ(Registry::ReadValue(kStateLogKey, "item0"), std::nullopt);
  EXPECT_EQ(Registry::ReadValue(otherRun, "item0"), "Invalid update method");
  ::unsetenv("TELVIRA_HKCU");
}

TEST(ToDialogWildcard, TurnsFilterPairsIntoWildcards) {
  struct Case {
    const char* filter;
    const char* wildcard;
  };
  // A filter is a row of label and pattern pairs closed by "||". The pattern is added to its label
  // in brackets unless the label already shows it, as the Firmware case does. A text without a
  // pair serves as both label and pattern, and an empty one becomes "*".
  const Case cases[] = {
      {"CSVfile|*.csv||", "CSVfile (*.csv)|*.csv"},
      {"CSVfile|*.csv|All files|*.*||", "CSVfile (*.csv)|*.csv|All files (*.*)|*.*"},
      {"Firmware (*.bin)|*.bin||", "Firmware (*.bin)|*.bin"},
      {"*.bin", "*.bin|*.bin"},
      {"", "*|*"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToDialogWildcard(c.filter), c.wildcard) << c.filter;
}

}  // namespace
