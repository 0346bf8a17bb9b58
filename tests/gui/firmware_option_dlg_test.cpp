// The Update Firmware Option dialog as Tools > Update FirmWare opens it: what every opening
// shows, OK only after a file was chosen, the range check that keeps the dialog open, Cancel.
#include <wx/button.h>
#include <wx/textctrl.h>

#include <fstream>

#include "app/session.h"
#include "main_window_fixture.h"
#include "platform/registry.h"
#include "ui/command_ids.h"

namespace {

TEST_F(MainWindowTest, UpdateFirmwareOptionDialog) {
  Load(AssetPath("gui/fleet-of-three.csv"));
  const std::string image = (start / "fw image ü.bin").string();
  std::ofstream(image) << "image";
  for (int opening = 0; opening < 2; ++opening) {
    bool ran = false;
    OnNextModalDialog([&](wxDialog& dialog) {
      ran = true;
      EXPECT_EQ(dialog.GetId(), 132);
      EXPECT_EQ(dialog.GetTitle(), "Update Firmware Option");
      wxTextCtrl* path = Control<wxTextCtrl>(dialog, 1017);
      wxTextCtrl* threads = Control<wxTextCtrl>(dialog, 1018);
      wxButton* ok = Control<wxButton>(dialog, wxID_OK);
      ASSERT_TRUE(path && threads && ok);
      EXPECT_EQ(Control<wxButton>(dialog, 1016)->GetLabel(), "Open &Firmware");
      EXPECT_EQ(ok->GetLabel(), "&OK");
      EXPECT_EQ(Control<wxButton>(dialog, wxID_CANCEL)->GetLabel(), "&Cancel");
      // Every opening: 5, no path, OK gray, whatever the last one chose.
      EXPECT_EQ(threads->GetValue(), "5");
      EXPECT_TRUE(path->IsEmpty());
      EXPECT_FALSE(path->IsEditable());
      EXPECT_FALSE(ok->IsEnabled());

      script.QueueFile(image);
      ClickButton(dialog, 1016);
      Pump();
      EXPECT_EQ(path->GetValue().utf8_string(), image);
      EXPECT_TRUE(ok->IsEnabled());
      EXPECT_EQ(script.ChooserCalls().back().initialPath, opening == 0 ? "1Mflash.bin" : image);

      if (opening == 0) {
        // GTK paints a button's new sensitivity on its next frame: the first picture's round
        // trip lets it, the second shows it.
        SaveScreenshot(dialog, "firmware-option-dialog.png");
        SaveScreenshot(dialog, "firmware-option-dialog.png");
        // Out of range: the dialog stays open with the focus on the number.
        script.Clear();
        threads->ChangeValue("21");
        ClickButton(dialog, wxID_OK);
        Pump();
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(script.Texts(),
                  std::vector<std::string>{"Please enter an integer between 1 and 20."});
        EXPECT_TRUE(ok->IsEnabled());
        EXPECT_EQ(dialog.FindFocus(), threads);
        threads->ChangeValue("12");
        // A cancelled chooser empties the path and grays OK again.
        script.QueueFile(std::nullopt);
        ClickButton(dialog, 1016);
        Pump();
        EXPECT_TRUE(path->IsEmpty());
        EXPECT_FALSE(ok->IsEnabled());
      }
      ClickButton(dialog, wxID_CANCEL);
      Pump();
      EXPECT_FALSE(dialog.IsModal());
    });
    SendCommand(*window, cmd::kUpdateFirmware);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(window->State().bBusy);
    EXPECT_TRUE(MenuEnabled(*window, cmd::kUpdateFirmware));
  }
  EXPECT_EQ(Registry::ReadValue("Brenmark/Telvira/ProgramUpdate", "SrcName").value_or(""), image);
}

}  // namespace
