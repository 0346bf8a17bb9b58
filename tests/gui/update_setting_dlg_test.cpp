// The Update Setting Option dialog as Tools > Update Setting opens it, and the About and Help
// windows.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "app/session.h"
#include "main_window_fixture.h"
#include "platform/registry.h"
#include "ui/command_ids.h"

namespace {

// Drives the main window's dialogs from inside their modal loops. A test first hands
// OnNextModalDialog a handler, then sends a menu command; the handler works the dialog and must
// close it, and what it learned comes back through locals captured by reference. The shared script
// supplies queued file choices and records message boxes, so counts of messages build up over a
// whole test. Settings that must outlive a dialog are read back through Registry. The last test
// builds its own window, because it examines a start that Init turns down.
TEST_F(MainWindowTest, UpdateSettingOptionDialog) {
  Load(AssetPath("gui/fleet-of-three.csv"));
  const std::string address = AssetPath("gui/address-three-entries.csv");
  bool ran = false;
  OnNextModalDialog([&](wxDialog& dialog) {
    ran = true;
    EXPECT_EQ(dialog.GetId(), 131);
    EXPECT_EQ(dialog.GetTitle(), "Update Setting Option");
    wxCheckBox* config = Control<wxCheckBox>(dialog, 1006);
    wxCheckBox* phoneBook = Control<wxCheckBox>(dialog, 1007);
    wxCheckBox* fdb = Control<wxCheckBox>(dialog, 1008);
    wxTextCtrl* path = Control<wxTextCtrl>(dialog, 1014);
    // A failed ASSERT here leaves only the handler, not the test; it keeps the null pointers from
    // being used below.
    ASSERT_TRUE(config && phoneBook && fdb && path);
    EXPECT_EQ(config->GetLabel(), "Update PhoneConfig");
    EXPECT_EQ(phoneBook->GetLabel(), "Update Address PhoneBook");
    EXPECT_EQ(fdb->GetLabel(), "Update FDB");
    EXPECT_TRUE(config->IsEnabled());
    EXPECT_FALSE(phoneBook->IsEnabled());
    EXPECT_FALSE(fdb->IsEnabled());
    EXPECT_FALSE(config->GetValue() || phoneBook->GetValue() || fdb->GetValue());
    EXPECT_TRUE(path->IsEmpty());
    EXPECT_FALSE(path->IsEditable());
    EXPECT_EQ(Control<wxButton>(dialog, 1015)->GetLabel(), "Open Address CSV File");
    EXPECT_EQ(Control<wxButton>(dialog, 1013)->GetLabel(), "&OK");
    EXPECT_EQ(Control<wxButton>(dialog, wxID_CANCEL)->GetLabel(), "&Cancel");
    EXPECT_NE(dynamic_cast<wxStaticBox*>(config->GetParent()), nullptr);
    // One phone after another on first use.
    wxSpinCtrl* atOnce = Control<wxSpinCtrl>(dialog, 1016);
    ASSERT_NE(atOnce, nullptr);
    EXPECT_EQ(atOnce->GetValue(), 1);
    EXPECT_EQ(atOnce->GetMin(), 1);
    EXPECT_EQ(atOnce->GetMax(), 100);

    // OK with nothing ticked, and Enter anywhere but on a button, keep the dialog open.
    ClickButton(dialog, 1013);
    PressKey(*config, WXK_RETURN);
    Pump();
    EXPECT_TRUE(dialog.IsModal());
    // Exactly one text shows that only the click counted as OK; had Enter on the check box done so
    // too, the same message would be listed twice.
    EXPECT_EQ(script.Texts(), (std::vector<std::string>{"Pls select which part must be update!"}));

    // The answer has to be queued before the click, since the click is what asks for the file.
    script.QueueFile(address);
    ClickButton(dialog, 1015);
    Pump();
    EXPECT_TRUE(phoneBook->IsEnabled());
    EXPECT_TRUE(fdb->IsEnabled());
    EXPECT_EQ(path->GetValue().utf8_string(), address);
    // Two messages: the earlier one about nothing being ticked and now the record counts, hence
    // index 1 below.
    ASSERT_EQ(script.Messages().size(), 2u);
    EXPECT_EQ(script.Messages()[1].text, "Note:\n\nFdb record count: 3\nPhonebook record count: 3");
    EXPECT_EQ(script.Messages()[1].style, MessageStyle::kInformation);
    EXPECT_EQ(script.ChooserCalls().back().initialPath, "TemplateAddress.csv");
    EXPECT_EQ(script.ChooserCalls().back().filter,
              "Spreadsheet file (*.csv;*.xlsx;*.ods)|*.csv;*.xlsx;*.ods|CSVfile (*.csv)|*.csv|"
              "Workbook (*.xlsx;*.ods)|*.xlsx;*.ods");

    // With a part ticked, Escape leaves a dialog that OK would accept, so the idle state checked
    // after the command shows that cancelling starts no run.
    config->SetValue(true);
    SaveScreenshot(dialog, "update-setting-dialog.png");
    PressKey(*config, WXK_ESCAPE);
    Pump();
    EXPECT_FALSE(dialog.IsModal());
  });
  SendCommand(*window, cmd::kUpdateSetting);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(window->State().bBusy);
  EXPECT_TRUE(MenuEnabled(*window, cmd::kUpdateSetting));
  // The address file is remembered although the dialog was cancelled: choosing it is enough, OK is
  // not needed.
  EXPECT_EQ(Registry::ReadValue("Brenmark/Telvira/AddressFile", "SrcName").value_or(""), address);
}

TEST_F(MainWindowTest, RunWithoutItsUpdateLogFileContactsNoPhone) {
  Load(AssetPath("gui/fleet-of-three.csv"));
  // remove returns false when there is no such file, so this also proves that the log file existed
  // after Load.
  ASSERT_TRUE(std::filesystem::remove(window->State().strLogFilePath));
  OnNextModalDialog([](wxDialog& dialog) {
    Control<wxCheckBox>(dialog, 1006)->SetValue(true);
    ClickButton(dialog, 1013);
  });
  SendCommand(*window, cmd::kUpdateAllSetting);

  // The run has started: the six commands are gray until its end reaches the window.
  wxMenuBar* bar = window->GetMenuBar();
  for (int c : {cmd::kOpen, cmd::kClose, cmd::kExit, cmd::kUpdateSetting, cmd::kUpdateFirmware,
                cmd::kCreateTemplate})
    EXPECT_FALSE(bar->IsEnabled(WxId(c))) << c;

  ASSERT_TRUE(WaitUntil([this] { return !window->State().bBusy; }));
  const std::string expected = "Open " + window->State().strLogFileName + " file error!";
  // The message gets a wait of its own, as it need not be there yet when bBusy clears; the
  // assertion also guards the index below.
  ASSERT_TRUE(WaitUntil([&] { return script.Messages().size() == 1; }));
  EXPECT_EQ(script.Messages()[0].text, expected);
  EXPECT_EQ(script.Messages()[0].style, MessageStyle::kError);
  Pump();
  for (int c : {cmd::kOpen, cmd::kClose, cmd::kExit, cmd::kUpdateSetting, cmd::kUpdateFirmware,
                cmd::kCreateTemplate})
    EXPECT_TRUE(MenuEnabled(*window, c)) << c;
  // The first cell of the first row shows a dash, not a result of the failed run.
  EXPECT_EQ(Shown(0, 0), "-");
}

TEST_F(MainWindowTest, PhonesAtOnceAndSkipUnchangedAreRememberedForTheNextRun) {
  Load(AssetPath("gui/fleet-of-three.csv"));
  // Without its update log file the run contacts no phone.
  ASSERT_TRUE(std::filesystem::remove(window->State().strLogFilePath));
  // Starts at the value that fails, so a handler that never ran cannot pass the check after the
  // run.
  bool skipAtFirst = true;
  OnNextModalDialog([&](wxDialog& dialog) {
    // Off on first use: every phone is written, as the window always did.
    skipAtFirst = Control<wxCheckBox>(dialog, 1017)->GetValue();
    // 7 lies within 1 to 100 and differs from the first-use value 1, so reading it back proves
    // that it was saved.
    Control<wxSpinCtrl>(dialog, 1016)->SetValue(7);
    Control<wxCheckBox>(dialog, 1017)->SetValue(true);
    // Without a ticked part, OK would only show its message and the dialog would stay open.
    Control<wxCheckBox>(dialog, 1006)->SetValue(true);
    ClickButton(dialog, 1013);
  });
  SendCommand(*window, cmd::kUpdateSetting);
  // The command is gray during a run, so the second dialog can be opened only after this one ends.
  ASSERT_TRUE(WaitUntil([this] { return !window->State().bBusy; }));
  EXPECT_FALSE(skipAtFirst);
  EXPECT_EQ(Registry::ReadValue("Brenmark/Telvira/UpdateSetting", "PhonesAtOnce").value_or(""),
            "7");
  EXPECT_EQ(Registry::ReadValue("Brenmark/Telvira/UpdateSetting", "SkipUnchanged").value_or(""),
            "1");

  // Cancel keeps what the fields show from the profile.
  int shown = 0;
  bool skipShown = false;
  OnNextModalDialog([&](wxDialog& dialog) {
    shown = Control<wxSpinCtrl>(dialog, 1016)->GetValue();
    skipShown = Control<wxCheckBox>(dialog, 1017)->GetValue();
    // Both fields are moved away from the stored 7 and 1; if Cancel saved them, the profile would
    // read 3 and not 1 below.
    Control<wxSpinCtrl>(dialog, 1016)->SetValue(3);
    Control<wxCheckBox>(dialog, 1017)->SetValue(false);
    ClickButton(dialog, wxID_CANCEL);
  });
  SendCommand(*window, cmd::kUpdateSetting);
  EXPECT_EQ(shown, 7);
  EXPECT_TRUE(skipShown);
  EXPECT_EQ(Registry::ReadValue("Brenmark/Telvira/UpdateSetting", "PhonesAtOnce").value_or(""),
            "7");
  EXPECT_EQ(Registry::ReadValue("Brenmark/Telvira/UpdateSetting", "SkipUnchanged").value_or(""),
            "1");
}

TEST_F(MainWindowTest, AboutAndHelp) {
  bool about = false;
  OnNextModalDialog([&](wxDialog& dialog) {
    about = true;
    EXPECT_EQ(dialog.GetTitle(), "About Telvira");
    bool version = false;
    for (wxWindow* child : dialog.GetChildren())
      if (auto* text = dynamic_cast<wxStaticText*>(child))
        version = version || text->GetLabel() == "Telvira version 2.2";
    EXPECT_TRUE(version);
    SaveScreenshot(dialog, "about.png");
    ClickButton(dialog, wxID_OK);
  });
  SendCommand(*window, cmd::kAbout);
  EXPECT_TRUE(about);

  bool help = false;
  OnNextModalDialog([&](wxDialog& dialog) {
    help = true;
    EXPECT_EQ(dialog.GetTitle(), "Telvira Help");
    wxTextCtrl* edit = Control<wxTextCtrl>(dialog, 1021);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->IsEditable());
    EXPECT_TRUE(edit->IsMultiLine());
    // The guide is kept in code page 932; its English command names survive the conversion.
    EXPECT_NE(edit->GetValue().Find("Update Setting Option"), wxNOT_FOUND);
    // The key goes to the text field itself, which must not swallow it: Escape has to close the
    // window from there too.
    PressKey(*edit, WXK_ESCAPE);
    Pump();
    EXPECT_FALSE(dialog.IsModal());
  });
  SendCommand(*window, cmd::kHelp);
  EXPECT_TRUE(help);
  // Neither window put up a message box in the whole test.
  EXPECT_TRUE(script.Messages().empty());
}

TEST(BuildInformation, SlashQuestionMarkShowsOnlyTheBuildInformation) {
  ScriptedUiHost script;
  ScriptedAnswerer answerer(script);
  auto* window = new CMainDlg();
  // The answerer must be in place before Init, because Init itself shows the message.
  window->Host().SetAnswerer(&answerer);
  EXPECT_FALSE(window->Init({"/?"}));
  ASSERT_EQ(script.Messages().size(), 1u);
  // rfind from position 0 can match only at the very start, so a result of 0 means the text begins
  // with this heading, and any other text gives npos.
  EXPECT_EQ(script.Messages()[0].text.rfind("Released info:\n----------------------\nDate:", 0),
            0u);
  EXPECT_NE(script.Messages()[0].text.find("\nTime:"), std::string::npos);
  EXPECT_EQ(script.Messages()[0].style, MessageStyle::kInformation);
  EXPECT_FALSE(Registry::KeyExists("Brenmark/Mulestate/Log"));
  // wxWidgets deletes a top-level window later, from its event loop; Pump lets that happen while
  // the script and the answerer, locals of this test, still exist.
  window->Destroy();
  Pump();
}

}  // namespace
