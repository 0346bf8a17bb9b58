// The Phone List window's buttons without the window: the empty-list question, the save
// dialog's proposals, the error texts, and the interface choice kept in the profile.
#include "discovery/phone_list_rules.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "discovery/template_files.h"
#include "link/local_address.h"
#include "platform/registry.h"
#include "support/scripted_ui_host.h"
#include "support/temp_dir.h"

namespace {

// What one call of the save dialog was given, in the order of the callback's parameters.
struct SaveCall {
  std::string proposed, extension, filter;
};

class PhoneListRulesTest : public ::testing::Test {
 protected:
  // Gives each test a profile of its own inside its temporary folder, so a stored password or
  // interface from one test cannot reach another. It has to be set before the first call into
  // Profile or Rules().
  void SetUp() override { setenv("TELVIRA_HKCU", (dir_.path() / "hkcu").c_str(), 1); }
  void TearDown() override { unsetenv("TELVIRA_HKCU"); }

  // Each call builds a new object, so one button press passes nothing to the next except through
  // the profile, the files and this fixture. The callbacks read nextPath_ and rows_ when they run,
  // so a test may change both between presses.
  PhoneListRules Rules() {
    return PhoneListRules(
        ui_, TextEncoding::kCp932,
        [this](const std::string& p, const std::string& e, const std::string& f) {
          // Recorded before the answer is given, so a cancelled dialog counts too.
          saves_.push_back({p, e, f});
          return nextPath_;
        },
        [this] { return rows_; });
  }
  bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  TempDir dir_{"telvira-phone-list"};
  ScriptedUiHost ui_;
  std::vector<SaveCall> saves_;
  // Empty means the user cancelled the dialog. A path stays set for later calls until the test
  // changes it.
  std::optional<std::string> nextPath_;
  std::vector<PhoneRow> rows_;
};

TEST_F(PhoneListRulesTest, EmptyListAsksFirstAndNoWritesNothing) {
  // The path is ready even for the first press, so it is the answer No, and not a missing file
  // name, that keeps the file from being written.
  nextPath_ = dir_.File("TemplateConfig.csv");
  ui_.QueueAnswer(MessageAnswer::kNo);
  Rules().OnCreateTemplateConfig();
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text,
            "None online phone found, pls check phones and network are ok.\n\n"
            "would you like create a static template config file?");
  EXPECT_EQ(ui_.Messages()[0].style, MessageStyle::kQuestion);
  EXPECT_TRUE(saves_.empty());  // no file dialog after No
  EXPECT_FALSE(Exists(*nextPath_));

  ui_.QueueAnswer(MessageAnswer::kYes);
  Rules().OnCreateTemplateConfig();
  ASSERT_EQ(saves_.size(), 1u);
  EXPECT_EQ(saves_[0].proposed, "TemplateConfig.csv");
  EXPECT_EQ(saves_[0].extension, "*.csv");
  EXPECT_EQ(saves_[0].filter,
            "CSV file|*.csv|Excel workbook|*.xlsx|OpenDocument spreadsheet|*.ods||");
  EXPECT_TRUE(Exists(*nextPath_));
}

// The same row is written twice, before and after a password is stored in the profile. The first
// file must carry the built-in password, the second the stored one, which shows that the profile
// is read at each press.
TEST_F(PhoneListRulesTest, TemplatePasswordComesFromTheProfile) {
  rows_ = {{"192.168.1.101", "00-09-45-00-00-01", "v", "static", "1101"}};
  nextPath_ = dir_.File("a.csv");
  Rules().OnCreateTemplateConfig();
  ASSERT_TRUE(Profile::WriteString("Template", "Password", "135790"));
  nextPath_ = dir_.File("b.csv");
  Rules().OnCreateTemplateConfig();
  EXPECT_TRUE(ui_.Messages().empty());  // phones listed: no question
  auto text = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The commas on both sides pin a whole cell, so a longer value that merely contains the password
  // would not match.
  EXPECT_NE(text(dir_.File("a.csv")).find(",1000.qelm4,480917,"), std::string::npos);
  EXPECT_NE(text(dir_.File("b.csv")).find(",1000.qelm4,135790,"), std::string::npos);
}

// nextPath_ is never set, so every dialog answers as cancelled. The one row is needed: with an
// empty list the first button would ask its question and the last would open no dialog.
TEST_F(PhoneListRulesTest, CancelledDialogWritesNothingAndShowsNothing) {
  rows_ = {{"192.168.1.101", "m", "v", "static", "1101"}};
  Rules().OnCreateTemplateConfig();
  Rules().OnCreateTemplateAddress();
  Rules().OnSaveAllInfo();
  EXPECT_EQ(saves_.size(), 3u);
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(PhoneListRulesTest, FilesThatCannotBeWrittenGiveTheirErrorTexts) {
  rows_ = {{"192.168.1.101", "m", "v", "static", "1101"}};
  // The parent folder does not exist and the buttons are not expected to create it, so opening the
  // file for writing fails.
  nextPath_ = dir_.File("missing-folder/out");
  Rules().OnCreateTemplateConfig();
  Rules().OnCreateTemplateAddress();
  Rules().OnSaveAllInfo();
  // The texts stand in the order of the presses; the report has a wording of its own.
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{"Write file Error!", "Write file Error!",
                                                   "Write Log file Error!"}));
}

// An empty list is treated differently by each button: the configuration template asks first, the
// address template goes straight to the dialog, and the report does nothing at all.
TEST_F(PhoneListRulesTest, AddressTemplateIsWrittenForAnEmptyListAndTheReportIsNot) {
  nextPath_ = dir_.File("TemplateAddress.csv");
  Rules().OnCreateTemplateAddress();
  ASSERT_EQ(saves_.size(), 1u);
  EXPECT_EQ(saves_[0].proposed, "TemplateAddress.csv");
  EXPECT_TRUE(Exists(*nextPath_));

  nextPath_ = dir_.File("report.log");
  Rules().OnSaveAllInfo();
  // Still the one call made by the address template above.
  EXPECT_EQ(saves_.size(), 1u);  // nothing happens: no dialog
  EXPECT_FALSE(Exists(*nextPath_));

  rows_ = {{"192.168.1.101", "m", "v", "static", "1101"}};
  Rules().OnSaveAllInfo();
  ASSERT_EQ(saves_.size(), 2u);
  EXPECT_EQ(saves_[1].proposed, "");
  EXPECT_EQ(saves_[1].extension, "*.log");
  EXPECT_EQ(saves_[1].filter, "Log file|*.log||");
  EXPECT_TRUE(Exists(*nextPath_));
  // It says where it saved, and a name without an extension gets ".log".
  nextPath_ = dir_.File("phones");
  Rules().OnSaveAllInfo();
  EXPECT_TRUE(Exists(dir_.File("phones.log")));
  EXPECT_FALSE(Exists(dir_.File("phones")));
  // These are all the texts of the test, so the address template must have been saved without a
  // message, and the press on the empty list must have been silent.
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{
                             "The phones' information was saved to " + dir_.File("report.log"),
                             "The phones' information was saved to " + dir_.File("phones.log")}));
}

TEST(WithLogExtensionTest, OnlyANameWithoutExtensionGetsOne) {
  // A name that ends in a dot gets only "log" after it, not a second dot, and a dot in a folder
  // name such as "/w.d" does not count as an extension.
  const std::pair<std::string, std::string> cases[] = {
      {"/w/phones", "/w/phones.log"},     {"/w/phones.", "/w/phones.log"},
      {"/w/phones.log", "/w/phones.log"}, {"/w/phones.txt", "/w/phones.txt"},
      {"/w.d/phones", "/w.d/phones.log"}, {"phones", "phones.log"},
  };
  for (const auto& [given, saved] : cases) EXPECT_EQ(WithLogExtension(given), saved) << given;
}

TEST_F(PhoneListRulesTest, InterfaceChoiceIsRememberedAsTheLocalAddress) {
  // The choice holds its address in network byte order, hence htonl: C0 A8 01 0A is 192.168.1.10.
  // The profile keeps it as dotted text, the form in which ChooseLocalAddress takes the profile's
  // address.
  const InterfaceChoice chosen{"eth0  192.168.1.10", htonl(0xC0A8010A)};
  ASSERT_TRUE(RememberInterfaceChoice(chosen));
  EXPECT_EQ(Profile::GetString("Network", "LocalAddress", ""), "192.168.1.10");
}

}  // namespace

// The format picked in the save dialog's filter decides a template's kind unless the name was
// given another extension.
TEST(TemplateFormatTest, ChosenFilterNamesTheFormat) {
  // A ".csv" name gives way to the chosen format and a bare name receives it, while ".ods" or
  // ".txt" stays even when the filter says otherwise. The ".csv" case matters because the dialog
  // proposes "TemplateConfig.csv" whatever filter is picked later.
  const struct {
    const char* path;
    const char* pattern;
    const char* result;
  } cases[] = {{"/d/TemplateConfig.csv", "*.xlsx", "/d/TemplateConfig.xlsx"},
               {"/d/TemplateConfig.csv", "*.csv", "/d/TemplateConfig.csv"},
               {"/d/fleet", "*.ods", "/d/fleet.ods"},
               {"/d/fleet.ods", "*.xlsx", "/d/fleet.ods"},
               {"/d/fleet.txt", "*.ods", "/d/fleet.txt"}};
  for (const auto& c : cases) EXPECT_EQ(WithChosenTemplateFormat(c.path, c.pattern), c.result);
}
