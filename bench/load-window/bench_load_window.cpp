// bench-load-window: the Telvira window loads a fleet of 1,000,000 phones (the fleet of
// bench-load) through File > Open while a 5 ms timer ticks on its UI thread; the longest gap
// between two ticks is the longest the UI thread was kept from its events. Goal: at most 50 ms.
// Runs against a private Xvfb server of its own (tests/gui/run-under-xvfb) when no display is
// set; without Xvfb it says so and is skipped.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/program_life.h"
#include "common/goal.h"
#include "common/load_fleet.h"
#include "support/temp_dir.h"
#include "ui/command_ids.h"
#include "ui/main_dlg.h"
#include "ui/phone_list_ctrl.h"
#include "ui/wx_ui_host.h"

namespace {

constexpr int kPhones = 1000000;
constexpr int kTickMs = 5;
constexpr double kGoalStallMs = 50;
constexpr int kSkipped = 77;  // run-under-xvfb: Xvfb is not installed

using Clock = std::chrono::steady_clock;

// The window's boxes are answered at once and File > Open chooses the fleet.
class FleetAnswerer : public Answerer {
 public:
  explicit FleetAnswerer(std::string fleet) : fleet_(std::move(fleet)) {}
  MessageAnswer Answer(wxWindow*, const std::string& text, MessageStyle) override {
    std::printf("box: %s\n", text.substr(0, text.find('\n')).c_str());
    return MessageAnswer::kOk;
  }
  std::optional<std::string> ChooseOpenFile(wxWindow*, const std::string&,
                                            const std::string&) override {
    return fleet_;
  }
  std::optional<std::string> ChooseFolder(wxWindow*, const std::string&) override {
    return std::nullopt;
  }

 private:
  std::string fleet_;
};

struct Figures {
  bool ended = false;
  int rows = 0;
  int ticks = 0;
  double longestGapMs = 0;
  double loadSeconds = 0;
};

class LoadWindowApp : public wxApp {
 public:
  LoadWindowApp(std::string fleet, Figures& figures)
      : answerer_(std::move(fleet)), figures_(figures) {}

  bool OnInit() override {
    if (!StartTelvira(startHost_)) return false;
    window_ = new CMainDlg();
    window_->Host().SetAnswerer(&answerer_);
    if (!window_->Init({})) return false;
    window_->Show();
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
    CallAfter([this] {
      start_ = last_ = Clock::now();
      timer_.Start(kTickMs);
      wxCommandEvent open(wxEVT_MENU, WxId(cmd::kOpen));
      open.SetEventObject(window_);
      window_->ProcessWindowEvent(open);
    });
    return true;
  }
  int OnExit() override {
    StopTelvira();
    return wxApp::OnExit();
  }

 private:
  void OnTick() {
    const Clock::time_point now = Clock::now();
    figures_.longestGapMs = std::max(
        figures_.longestGapMs, std::chrono::duration<double, std::milli>(now - last_).count());
    last_ = now;
    ++figures_.ticks;
    // The load has ended once its end has reached the window and the list shows the phones.
    const bool ended = !window_->Loading() && window_->PhoneList().GetItemCount() > 0;
    const bool late = now - start_ > std::chrono::minutes(2);
    if (!ended && !late) return;
    timer_.Stop();
    figures_.ended = ended;
    figures_.rows = window_->PhoneList().GetItemCount();
    figures_.loadSeconds = std::chrono::duration<double>(now - start_).count();
    window_->Close(true);
  }

  WxUiHost startHost_{nullptr};
  FleetAnswerer answerer_;
  Figures& figures_;
  CMainDlg* window_ = nullptr;
  wxTimer timer_;
  Clock::time_point start_, last_;
};

}  // namespace

int main(int argc, char** argv) {
  if (::getenv("DISPLAY") == nullptr) {
    // A display of its own, never another's.
    const pid_t child = ::fork();
    if (child == 0) {
      const char* args[] = {TELVIRA_RUN_UNDER_XVFB, argv[0], nullptr};
      ::execv(TELVIRA_RUN_UNDER_XVFB, const_cast<char**>(args));
      _exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
      return kBenchFailed;
    if (WEXITSTATUS(status) == kSkipped) {
      std::printf("bench-load-window: skipped, Xvfb is not installed\n");
      return 0;
    }
    return WEXITSTATUS(status);
  }
  const TempDir work("bench-load-window");
  if (work.path().empty()) {
    std::perror("bench-load-window: temp folder");
    return kBenchFailed;
  }
  const std::filesystem::path hive = work.path() / "hkcu";
  const std::filesystem::path start = work.path() / "start";
  std::filesystem::create_directories(hive);
  std::filesystem::create_directories(start);
  ::setenv("TELVIRA_HKCU", hive.c_str(), 1);
  ::setenv("GTK_OVERLAY_SCROLLING", "0", 0);
  if (::chdir(start.c_str()) != 0) return kBenchFailed;
  const std::filesystem::path fleet = work.path() / "fleet.csv";
  bench::WriteLoadFleet(fleet, kPhones);

  Figures figures;
  wxApp::SetInstance(new LoadWindowApp(fleet.string(), figures));
  wxEntry(argc, argv);
  ::chdir("/");

  std::printf("window: File > Open of %d phones, a %d ms timer on the UI thread\n", kPhones,
              kTickMs);
  std::printf("load: %.3f s, %d rows shown, %d ticks, longest gap %.1f ms\n", figures.loadSeconds,
              figures.rows, figures.ticks, figures.longestGapMs);
  if (!figures.ended) {
    std::fprintf(stderr, "bench-load-window: the load did not end within 2 minutes\n");
    return kBenchFailed;
  }
  BenchGoals goals;
  goals.AtMost("longest UI-thread stall during the load", figures.longestGapMs, kGoalStallMs, "ms");
  return goals.ExitStatus();
}
