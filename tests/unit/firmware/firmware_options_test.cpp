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

class FirmwareOptionsTest : public testing::Test {
 protected:
  void SetUp() override { setenv("TELVIRA_HKCU", hive.path().c_str(), 1); }
  TempDir hive{"telvira-fwopt"};
  ScriptedUiHost host;
};

TEST_F(FirmwareOptionsTest, EveryOpeningShowsFiveAndNoPathWithOkOff) {
  host.QueueFile("/images/a.bin");
  {
    FirmwareOptions first(host);
    first.OnOpenFirmware();
    ASSERT_TRUE(first.OnButtonOk("7"));
  }
  FirmwareOptions again(host);
  EXPECT_EQ(again.nUpdateThreads, 5);
  EXPECT_EQ(again.FirmwarePath(), "");
  EXPECT_FALSE(again.IsOkEnabled());
  EXPECT_FALSE(again.OnButtonOk("5"));  // a grayed OK does nothing
}

TEST_F(FirmwareOptionsTest, ChooserStartsAtTheLastImageAndCancelEmptiesThePath) {
  host.QueueFile("/images/phone fw ä.bin");
  host.QueueFile(std::nullopt);
  FirmwareOptions options(host);
  options.OnOpenFirmware();
  EXPECT_EQ(options.FirmwarePath(), "/images/phone fw ä.bin");
  EXPECT_TRUE(options.IsOkEnabled());
  EXPECT_EQ(Profile::GetString("ProgramUpdate", "SrcName", ""), "/images/phone fw ä.bin");
  options.OnOpenFirmware();
  EXPECT_EQ(options.FirmwarePath(), "");
  EXPECT_FALSE(options.IsOkEnabled());

  const auto calls = host.ChooserCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].initialPath, "1Mflash.bin");
  EXPECT_EQ(calls[0].filter, "Binary files (*.bin)|*.bin|All files (*.*)|*.*||");
  EXPECT_EQ(calls[0].defaultExtension, "*.bin");
  EXPECT_EQ(calls[1].initialPath, "/images/phone fw ä.bin");
}

// A command line names the image: no chooser opens, a relative name is taken from the current
// folder, and it is remembered as a chosen image is.
TEST_F(FirmwareOptionsTest, ANamedImageIsTakenWithoutTheChooser) {
  FirmwareOptions options(host);
  options.TakeFirmwarePath("fw/a.bin");
  const std::string absolute = (std::filesystem::current_path() / "fw/a.bin").string();
  EXPECT_EQ(options.FirmwarePath(), absolute);
  EXPECT_TRUE(options.IsOkEnabled());
  EXPECT_TRUE(options.OnButtonOk("3"));
  EXPECT_EQ(Profile::GetString("ProgramUpdate", "SrcName", ""), absolute);
  EXPECT_TRUE(host.ChooserCalls().empty());
}

TEST_F(FirmwareOptionsTest, OkTakesOnlyAnIntegerFromOneToTwenty) {
  struct Case {
    const char* text;
    bool closes;
    int threads;
    const char* message;
  };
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
    host.Clear();
    host.QueueFile("/images/b.bin");
    FirmwareOptions options(host);
    options.OnOpenFirmware();
    EXPECT_EQ(options.OnButtonOk(c.text), c.closes) << c.text;
    if (c.closes) {
      EXPECT_EQ(options.nUpdateThreads, c.threads) << c.text;
      EXPECT_TRUE(host.Texts().empty()) << c.text;
    } else {
      EXPECT_EQ(options.nUpdateThreads, 5) << c.text;
      EXPECT_EQ(host.Texts(), std::vector<std::string>{c.message}) << c.text;
    }
  }
}

}  // namespace
