// The real message boxes, caught by wx's modal-dialog test hook: each style shows its icon (the
// plain box none) without any toolkit assertion, and a worker's box reaches the UI thread.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
// after msgdlg.h, which declares its base
#include <wx/generic/msgdlgg.h>
#include <wx/testing.h>

#include <atomic>
#include <string>
#include <thread>

#include "gui_harness.h"
#include "main_window_fixture.h"
#include "platform/debug_out.h"
#include "ui/assert_log.h"
#include "ui/wx_ui_host.h"

namespace {

// Expects the box the host shows: its text, its icon flag, and the button that answers it.
class ExpectBox : public wxExpectModalBase<wxGenericMessageDialog, ExpectBox> {
 public:
  ExpectBox(std::string text, long icon, int button)
      : text_(std::move(text)), icon_(icon), button_(button) {}

 protected:
  int OnInvoked(wxGenericMessageDialog* box) const override {
    EXPECT_EQ(box->GetMessage().utf8_string(), text_);
    EXPECT_EQ(box->GetMessageDialogStyle() & wxICON_MASK, icon_);
    EXPECT_EQ(box->GetTitle(), "Telvira");
    return button_;
  }

 private:
  std::string text_;
  long icon_;
  int button_;
};

struct BoxCase {
  const char* name;
  const char* text;
  MessageStyle style;
  long icon;
  int button;
  MessageAnswer answer;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxTest : public MainWindowTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, EachStyleShowsItsIconAndGivesItsAnswer) {
  const BoxCase& c = GetParam();
  window->Host().SetAnswerer(nullptr);  // the real boxes
  MessageAnswer answer = MessageAnswer::kCancel;
  wxTEST_DIALOG(answer = window->Host().ShowMessage(c.text, c.style),
                ExpectBox(c.text, c.icon, c.button));
  EXPECT_EQ(answer, c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxTest,
    ::testing::Values(BoxCase{"Plain", "there haven't any failure state phone!",
                              MessageStyle::kPlain, 0, wxID_OK, MessageAnswer::kOk},
                      BoxCase{"PlainDismissedWithEsc", "tcp connection failed",
                              MessageStyle::kPlain, 0, wxID_CANCEL, MessageAnswer::kCancel},
                      BoxCase{"Information", "3 phones on CSVFile together.",
                              MessageStyle::kInformation, wxICON_INFORMATION, wxID_OK,
                              MessageAnswer::kOk},
                      BoxCase{"Error",
                              "CSV file syntax check error!\nPlease check update log file!",
                              MessageStyle::kError, wxICON_ERROR, wxID_OK, MessageAnswer::kOk},
                      BoxCase{"QuestionYes", "Overwrite?", MessageStyle::kQuestion, wxICON_QUESTION,
                              wxID_YES, MessageAnswer::kYes},
                      BoxCase{"QuestionClosed", "Overwrite?", MessageStyle::kQuestion,
                              wxICON_QUESTION, wxID_CANCEL, MessageAnswer::kNo}),
    [](const auto& info) { return std::string(info.param.name); });

// A box a worker asks for is shown by the UI thread, as the window's own box.
TEST_F(MainWindowTest, AWorkersPlainBoxIsShownOnTheUiThread) {
  window->Host().SetAnswerer(nullptr);
  MessageAnswer answer = MessageAnswer::kCancel;
  std::atomic<bool> answered{false};
  std::thread worker;
  wxTEST_DIALOG(
      {
        worker = std::thread([&] {
          answer =
              window->Host().ShowMessage("update processing, pls wait...", MessageStyle::kPlain);
          answered = true;
        });
        // Serves the UI thread until the worker has its answer; only then may it be joined.
        EXPECT_TRUE(WaitUntil([&] { return answered.load(); }, 10000));
        worker.join();
      },
      ExpectBox("update processing, pls wait...", 0, wxID_OK));
  EXPECT_EQ(answer, MessageAnswer::kOk);
}

// Telvira's own handler: a failed wx assertion is written to the debug output and the program
// goes on, instead of a box whose Stop ends it.
TEST(AssertLog, AFailedAssertionIsLoggedAndTheProgramGoesOn) {
  const wxAssertHandler_t previous = wxSetAssertHandler(nullptr);
  LogWxAssertions();
  DebugSink debug;
  wxFAIL_MSG("a probe assertion");
  wxSetAssertHandler(previous);
  EXPECT_NE(debug.Text().find("a probe assertion"), std::string::npos) << debug.Text();
  EXPECT_NE(debug.Text().find("Telvira: wx assertion"), std::string::npos) << debug.Text();
}

}  // namespace
