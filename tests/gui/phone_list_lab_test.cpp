// The Phone List window against lab phones: phonesim serves 192.168.1.101-103 (103 answers
// twice). Tools > Create Template opens it; the phones are listed; each button writes its file;
// Enter does nothing; Refresh lists again; Close ends it. With the probe sent where no phone
// is, the configuration template asks first. Runs in the lab's tool namespace under Xvfb.
#include <netinet/in.h>
#include <wx/choice.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "main_window_fixture.h"
#include "platform/registry.h"
#include "support/crafted_replies.h"
#include "ui/command_ids.h"
#include "ui/phone_list_dlg.h"

namespace {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Cell(wxListCtrl& list, int row, int column) {
  return list.GetItemText(row, column).utf8_string();
}

class PhoneListTest : public MainWindowTest {
 protected:
  // Opens the Phone List through its command and runs script inside it; the window must be
  // closed by the script (Close) for the command to return.
  void RunPhoneList(std::function<void(CPhoneListDlg&)> script) {
    bool ran = false;
    OnNextModalDialog([&](wxDialog& dialog) {
      auto* phoneList = dynamic_cast<CPhoneListDlg*>(&dialog);
      ASSERT_NE(phoneList, nullptr);
      phoneList->chooseSaveFile = [this](const std::string& name, const std::string&,
                                         const std::string&) -> std::optional<std::string> {
        proposed.push_back(name);
        if (nextSave.empty()) return std::nullopt;
        std::string path = nextSave.front();
        nextSave.erase(nextSave.begin());
        return path;
      };
      script(*phoneList);
      ran = true;
    });
    SendCommand(*window, cmd::kCreateTemplate);
    EXPECT_TRUE(ran);
  }

  std::vector<std::string> proposed;
  std::vector<std::string> nextSave;
};

TEST_F(PhoneListTest, ListsThePhonesAndWritesEachFile) {
  if (std::getenv("TELVIRA_LAB_STATE") == nullptr) GTEST_SKIP() << "not inside the lab";
  RunPhoneList([&](CPhoneListDlg& dialog) {
    wxListCtrl& list = dialog.List();
    ASSERT_TRUE(WaitUntil([&] { return list.GetItemCount() == 3; }));
    EXPECT_EQ(list.GetColumnCount(), 5);
    EXPECT_EQ(Cell(list, 0, 0).rfind("192.168.1.10", 0), 0u);
    for (int row = 0; row < 3; ++row) {
      const std::string ip = Cell(list, row, 0);
      const int n = std::stoi(ip.substr(ip.rfind('.') + 1));
      char mac[32];
      std::snprintf(mac, sizeof mac, "00-1f-c6-a8-01-%02x", n);
      EXPECT_EQ(Cell(list, row, 1), mac);
      EXPECT_EQ(Cell(list, row, 2), "ORVO-IP520 V2.2.0");
      EXPECT_EQ(Cell(list, row, 3), "static");
      EXPECT_EQ(Cell(list, row, 4), std::to_string(1000 + n));
    }
    // The interface chooser shows the lab's interface, chosen by default.
    EXPECT_EQ(dialog.InterfaceChooser().GetStringSelection(), "telv0  192.168.1.10");
    dialog.SetSize(dialog.GetSize());  // the screenshot shows what opened
    SaveScreenshot(dialog, "phone-list.png");

    nextSave = {(work / "TemplateConfig.csv").string(), (work / "TemplateAddress.csv").string(),
                (work / "phones.log").string()};
    ClickButton(dialog, phone_list_dlg::kCreateTemplateConfig);
    ClickButton(dialog, phone_list_dlg::kCreateTemplateAddress);
    ClickButton(dialog, phone_list_dlg::kSaveAllInfo);
    EXPECT_EQ(proposed,
              (std::vector<std::string>{"TemplateConfig.csv", "TemplateAddress.csv", ""}));
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text,
              "The phones' information was saved to " + (work / "phones.log").string());
    const std::string config = FileText(work / "TemplateConfig.csv");
    EXPECT_NE(config.find("-,-,00-1f-c6-a8-01-"), std::string::npos);
    EXPECT_NE(config.find(",1002.qelm4,480917,"), std::string::npos);
    EXPECT_EQ(config.find(",1003.qelm4,"), std::string::npos);
    EXPECT_EQ(FileText(work / "TemplateAddress.csv").rfind("VoIP_FDB,,,,,,,,,,,ADDRESS,\r\n", 0),
              0u);
    EXPECT_NE(FileText(work / "phones.log").find("Online Phone Number:3\r\n\r\n"),
              std::string::npos);

    // A file that cannot be written says so.
    nextSave = {(work / "missing" / "TemplateConfig.csv").string()};
    ClickButton(dialog, phone_list_dlg::kCreateTemplateConfig);
    EXPECT_EQ(script.Texts().size(), 2u);
    EXPECT_EQ(script.Texts().back(), "Write file Error!");

    // Enter ends nothing.
    PressKey(list, WXK_RETURN);
    Pump();
    EXPECT_TRUE(dialog.IsModal());

    // Refresh deletes the rows: a phone that no longer answers is gone.
    const std::filesystem::path off =
        std::filesystem::path(std::getenv("TELVIRA_LAB_STATE")) / "192.168.1.102" / "discovery-off";
    std::ofstream(off) << "off\n";
    ClickButton(dialog, phone_list_dlg::kRefresh);
    ASSERT_TRUE(WaitUntil([&] { return list.GetItemCount() == 2; }));
    std::filesystem::remove(off);
    for (int row = 0; row < 2; ++row) EXPECT_NE(Cell(list, row, 0), "192.168.1.102");

    ClickButton(dialog, wxID_CANCEL);
  });
  EXPECT_EQ(Profile::GetString("Network", "LocalAddress", ""), "");  // nothing was chosen
}

TEST_F(PhoneListTest, ReadSettingsWritesTheListedPhonesAndOffersToOpenTheFile) {
  if (std::getenv("TELVIRA_LAB_STATE") == nullptr) GTEST_SKIP() << "not inside the lab";
  RunPhoneList([&](CPhoneListDlg& dialog) {
    ASSERT_TRUE(WaitUntil([&] { return dialog.List().GetItemCount() == 3; }));
    std::string opened;
    dialog.openDocument = [&](const std::string& file) { opened = file; };
    const std::string path = (work / "settings.xlsx").string();
    nextSave = {path};
    script.QueueAnswer(MessageAnswer::kNo);
    ClickButton(dialog, phone_list_dlg::kReadSettings);
    ASSERT_NE(dialog.LastPull(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return dialog.LastPull()->Finished(); }, 60000));
    Pump();
    EXPECT_EQ(proposed.back(), start.string() + "/PhoneSettings.csv");
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text.rfind("3 phones read: 3 read, 0 not read.\nThe settings "
                                              "were written to " +
                                                  path + ".\n\nOpen it now?",
                                              0),
              0u)
        << script.Messages()[0].text;
    EXPECT_EQ(opened, "");  // the answer was No
    EXPECT_TRUE(std::filesystem::exists(path));
    ClickButton(dialog, wxID_CANCEL);
  });
}

TEST_F(PhoneListTest, EmptyListAsksBeforeTheExampleTemplate) {
  if (std::getenv("TELVIRA_LAB_STATE") == nullptr) GTEST_SKIP() << "not inside the lab";
  // The probe goes out on loopback, where no phone is.
  ASSERT_TRUE(Profile::WriteString("Network", "LocalAddress", "127.0.0.1"));
  RunPhoneList([&](CPhoneListDlg& dialog) {
    EXPECT_EQ(dialog.InterfaceChooser().GetSelection(), wxNOT_FOUND);  // lo is not offered
    script.QueueAnswer(MessageAnswer::kNo);
    ClickButton(dialog, phone_list_dlg::kCreateTemplateConfig);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text,
              "None online phone found, pls check phones and network are ok.\n\n"
              "would you like create a static template config file?");
    EXPECT_EQ(script.Messages()[0].style, MessageStyle::kQuestion);
    EXPECT_TRUE(proposed.empty());

    script.QueueAnswer(MessageAnswer::kYes);
    nextSave = {(work / "example.csv").string()};
    ClickButton(dialog, phone_list_dlg::kCreateTemplateConfig);
    EXPECT_EQ(proposed, std::vector<std::string>{"TemplateConfig.csv"});
    EXPECT_NE(FileText(work / "example.csv").find("-,-,00-09-45-00-00-04,192.168.1.104,1004,"),
              std::string::npos);

    ClickButton(dialog, phone_list_dlg::kSaveAllInfo);  // nothing listed: nothing happens
    EXPECT_EQ(proposed.size(), 1u);

    // Choosing the lab's interface is remembered and takes effect with Refresh.
    wxChoice& chooser = dialog.InterfaceChooser();
    chooser.SetStringSelection("telv0  192.168.1.10");
    wxCommandEvent chosen(wxEVT_CHOICE, phone_list_dlg::kInterface);
    chosen.SetEventObject(&chooser);
    chooser.ProcessWindowEvent(chosen);
    EXPECT_EQ(Profile::GetString("Network", "LocalAddress", ""), "192.168.1.10");
    ClickButton(dialog, phone_list_dlg::kRefresh);
    EXPECT_TRUE(WaitUntil([&] { return dialog.List().GetItemCount() == 3; }));

    // The close box ends the window as Close does.
    dialog.Close();
  });
}

// A flood of replies from strangers: the window lists as many phones as a list holds and then
// says that it stopped there.
TEST_F(PhoneListTest, AFullListSaysSo) {
  if (std::getenv("TELVIRA_LAB_STATE") == nullptr) GTEST_SKIP() << "not inside the lab";
  ASSERT_TRUE(Profile::WriteString("Network", "LocalAddress", "127.0.0.1"));
  RunPhoneList([&](CPhoneListDlg& dialog) {
    wxListCtrl& list = dialog.List();
    EXPECT_EQ(dialog.Note(), "");
    // The flood goes out as fast as the window lists it, which in a sanitizer build on a small
    // machine takes longer than a probe's answer wait: the probe waits for all of it.
    dialog.Discovery().SetAnswerWait(std::chrono::minutes(10));
    CraftedReplies replies(INADDR_LOOPBACK);
    EXPECT_TRUE(replies.SendAll(
        kMaxPhoneRows + 100,
        [&](std::uint32_t sent) {
          return static_cast<std::size_t>(list.GetItemCount()) >=
                     std::min<std::size_t>(sent, kMaxPhoneRows) &&
                 (sent <= kMaxPhoneRows || !dialog.Note().empty());
        },
        [&](const std::function<bool()>& listed) { return WaitUntil(listed, 5000); }));
    EXPECT_EQ(static_cast<std::size_t>(list.GetItemCount()), kMaxPhoneRows);
    EXPECT_EQ(dialog.Note(), PhoneListFullNote());
    ClickButton(dialog, phone_list_dlg::kRefresh);  // a new probe: room again, no note
    EXPECT_EQ(dialog.Note(), "");
    ClickButton(dialog, wxID_CANCEL);
  });
}

}  // namespace
