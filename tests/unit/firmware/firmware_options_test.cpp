// The Update Firmware Option dialog's rules: what every opening shows, the chooser and the
// remembered image, OK only after a choice, and the range check that keeps the dialog open.
#include "firmware/firmware_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "firmware/firmware_state.h"
#include "platform/registry.h"
#include "support/scripted_ui_host.h"
#include "support/temp_dir.h"

namespace {

// Exercises the dialog's rules without a window: the scripted host collects the messages, and
// TELVIRA_HKCU points the profile at a temporary folder so that each test starts with no
// remembered image. Choosing or naming an image sets the path, turns OK on and stores the path in
// the profile. OnButtonOk then checks the thread count text, and its result tells whether the
// dialog may close.
class FirmwareOptionsTest : public testing::Test {
 protected:
  // Must run before any profile access; hive is a member, so its folder already exists here.
  void SetUp() override { setenv("TELVIRA_HKCU", hive.path().c_str(), 1); }
  TempDir hive{"telvira-fwopt"};
  ScriptedUiHost host;
};

TEST_F(FirmwareOptionsTest, EveryOpeningShowsFiveAndNoPathWithOkOff) {
  {
    // The first dialog is accepted with 7 threads and an image, so the second would show them if
    // either carried over.
    FirmwareOptions first(host);
    first.OnFirmwareChosen("/images/a.bin");
    ASSERT_TRUE(first.OnButtonOk("7"));
  }
  FirmwareOptions again(host);
  EXPECT_EQ(again.nUpdateThreads, 5);
  EXPECT_EQ(again.FirmwarePath(), "");
  EXPECT_FALSE(again.IsOkEnabled());
  EXPECT_FALSE(again.OnButtonOk("5"));  // a grayed OK does nothing
}

TEST_F(FirmwareOptionsTest, ChooserStartsAtTheLastImageAndCancelEmptiesThePath) {
  FirmwareOptions options(host);
  // Nothing is remembered yet, so the default name is proposed.
  EXPECT_EQ(FirmwareOptions::ProposedFirmwareFile(), "1Mflash.bin");
  options.OnFirmwareChosen("/images/phone fw ä.bin");
  EXPECT_EQ(options.FirmwarePath(), "/images/phone fw ä.bin");
  EXPECT_TRUE(options.IsOkEnabled());
  // The image is remembered as soon as it is chosen, before OK is pressed.
  EXPECT_EQ(Profile::GetString("ProgramUpdate", "SrcName", ""), "/images/phone fw ä.bin");
  EXPECT_EQ(FirmwareOptions::ProposedFirmwareFile(), "/images/phone fw ä.bin");
  // An empty optional stands for a cancelled chooser, and it drops even a path chosen earlier.
  options.OnFirmwareChosen(std::nullopt);
  EXPECT_EQ(options.FirmwarePath(), "");
  EXPECT_FALSE(options.IsOkEnabled());
  EXPECT_STREQ(kFirmwareChooserFilter, "Binary files (*.bin)|*.bin|All files (*.*)|*.*||");
}

// A command line names the image: no chooser opens, a relative name is taken from the current
// folder, and it is remembered as a chosen image is.
TEST_F(FirmwareOptionsTest, ANamedImageIsTakenWithoutTheChooser) {
  FirmwareOptions options(host);
  options.TakeFirmwarePath("fw/a.bin");
  // The test creates no such file: taking a path only makes it absolute.
  const std::string absolute = (std::filesystem::current_path() / "fw/a.bin").string();
  EXPECT_EQ(options.FirmwarePath(), absolute);
  EXPECT_TRUE(options.IsOkEnabled());
  EXPECT_TRUE(options.OnButtonOk("3"));
  EXPECT_EQ(Profile::GetString("ProgramUpdate", "SrcName", ""), absolute);
}

TEST_F(FirmwareOptionsTest, OkTakesOnlyAnIntegerFromOneToTwenty) {
  struct Case {
    const char* text;
    bool closes;
    int threads;
    const char* message;
  };
  // Blanks around the number and a plus sign are accepted. Text that is no whole number, or one
  // too large for an int such as 99999999999, gets the shorter message; a readable number outside
  // 1 to 20 gets the one with the range.
  const Case cases[] = {
      {"1", true, 1, nullptr},
      {"20", true, 20, nullptr},
      {" 12 ", true, 12, nullptr},
      {"+3", true, 3, nullptr},
      {"0", false, 0, "Please enter an integer between 1 and 20."},
      {"21", false, 0, "Please enter an integer between 1 and 20."},
      {"-1", false, 0, "Please enter an integer between 1 and 20."},
      {"99999999999", false, 0, "Please enter an integer."},
      {"", false, 0, "Please enter an integer."},
      {"five", false, 0, "Please enter an integer."},
      {"5x", false, 0, "Please enter an integer."},
  };
  for (const Case& c : cases) {
    // The host is shared by all cases, so earlier messages must go before the texts are compared.
    host.Clear();
    FirmwareOptions options(host);
    options.OnFirmwareChosen("/images/b.bin");
    EXPECT_EQ(options.OnButtonOk(c.text), c.closes) << c.text;
    if (c.closes) {
      EXPECT_EQ(options.nUpdateThreads, c.threads) << c.text;
      EXPECT_TRUE(host.Texts().empty()) << c.text;
    } else {
      // A refused entry leaves the default in place: after "21" the count is still 5. The table's
      // 0 is not compared for these rows.
      EXPECT_EQ(options.nUpdateThreads, 5) << c.text;
      EXPECT_EQ(host.Texts(), std::vector<std::string>{c.message}) << c.text;
    }
  }
}

}  // namespace
