// The firmware transfer against simulated phones on this process's loopback addresses: what
// reached the phone (phonesim's session log), what the progress window was told, and the one
// outcome of each path.
#include "loader/firmware_transfer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "link/link_config.h"
#include "link/rj45_thread.h"
#include "loader/transfer_progress.h"
#include "loader_test_env.h"
#include "phonesim/session_record.h"
#include "platform/debug_out.h"

namespace {

using loadertest::DottedText;
using loadertest::LoaderTestAddress;

// Every call of the transfer, in order, as one text each.
class RecordingProgress : public TransferProgress {
 public:
  // Record returns true every time, so the transfer always sees a window that opened; a Create
  // that fails is not played through here.
  bool Create() override { return Record("Create"); }
  void SetTitle(const std::string& title) override { Record("SetTitle " + title); }
  void Place(int count, int slot) override {
    Record("Place " + std::to_string(count) + " " + std::to_string(slot));
  }
  void SetStep(int step) override { Record("SetStep " + std::to_string(step)); }
  void SetRange(int lower, int upper) override {
    Record("SetRange " + std::to_string(lower) + " " + std::to_string(upper));
  }
  void SetText(const std::string& text) override { Record("SetText " + text); }
  void Step() override { Record("Step"); }
  void Destroy() override { Record("Destroy"); }

  std::vector<std::string> calls;
  // Compares whole texts, so Count("Step") does not pick up "SetStep 128" or "SetText Loading data
  // 0".
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }

 private:
  bool Record(std::string call) {
    calls.push_back(std::move(call));
    return true;
  }
};

// The bytes run 3, 10, 17 and so on and repeat only after 251, which does not divide by 128, so
// neighbouring 128-byte chunks differ and a swapped or repeated one changes the CRC. The highest
// value is 250, so a 0xFF at the end can only be padding.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
  return bytes;
}

// CRC-32 of what the phone should have received: the image and its 0xFF padding.
std::uint32_t PaddedCrc(std::string image) {
  // image is a copy, so the caller's string keeps its length. The padded size comes from
  // PaddedImageSize itself, which is why the tests also state sizes such as 512 as plain numbers.
  image.resize(PaddedImageSize(image.size()), '\xFF');
  return phonesim::Crc32(image.data(), image.size());
}

class FirmwareTransferTest : public ::testing::Test {
 protected:
  // TempDir leaves its path empty when mkdtemp fails; stopping here keeps an empty folder name out
  // of TELVIRA_HKCU and skips the test body.
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    setenv("TELVIRA_HKCU", dir_.path().c_str(), 1);
    SetLinkVariantTelvira();
  }
  // The environment belongs to the whole process, so a value left set would point later tests at a
  // folder that dir_ is about to remove.
  void TearDown() override {
    SetLinkVariantTelvira();
    unsetenv("TELVIRA_HKCU");
  }

  std::string Address(int host) const { return DottedText(LoaderTestAddress(host)); }

  // The default name holds a blank, so the images written under it also show that a path with
  // blanks survives the tab-separated line. EXPECT is used because ASSERT needs a function that
  // returns void.
  std::string ImageFile(const std::string& bytes, const std::string& name = "orvo fw.bin") {
    const std::string path = dir_ / name;
    EXPECT_TRUE(loadertest::WriteWholeFile(path, bytes));
    return path;
  }

  // Goes through the real builder and parser, so the transfer gets what a launched loader would
  // get: item 7, 5 loaders, slot 3. The last two reappear as "Place 5 3".
  static LoaderCommandLine Job(const std::string& addressText, const std::string& path) {
    return ParseLoaderCommandLine(BuildLoaderCommandLine(addressText, 7, path, 5, 3));
  }

  // Short waits, and pauses that are counted instead of slept.
  TransferTiming Timing(std::function<void(int)> onPause = {}) {
    TransferTiming timing;
    timing.connectMs = 1000;
    timing.ackMs = 1000;
    timing.probeMs = 1000;
    // The pause is recorded before the hook runs, so the hook sees a number that starts at 1.
    // onPause is captured by copy because the returned timing outlives the parameter.
    timing.pause = [this, onPause](int ms) {
      pauses_.push_back(ms);
      if (onPause) onPause(static_cast<int>(pauses_.size()));
    };
    return timing;
  }

  // Each call makes a new transfer, but progress_ and pauses_ go on growing; a test that runs more
  // than once clears what it checks again.
  TransferOutcome Run(const LoaderCommandLine& job, std::function<void(int)> onPause = {}) {
    FirmwareTransfer transfer(job, progress_, Timing(std::move(onPause)));
    return transfer.Run();
  }

  // phonesim is a process of its own, so its records are waited for, not read at once. Call it
  // after phones_.Start, which sets the state folder.
  std::vector<phonesim::SessionRecord> Sessions(int host, std::size_t count) {
    return phonesim::WaitForSessions(phones_.StateDir(), Address(host), count);
  }

  // Members go in reverse order, so phones_ kills phonesim before dir_ removes the folder it
  // writes to.
  loadertest::TempDir dir_;
  loadertest::Phones phones_;
  RecordingProgress progress_;
  std::vector<int> pauses_;
};

TEST_F(FirmwareTransferTest, PhoneThatTakesTheImageAndRestartsGetsItPaddedWithFF) {
  ASSERT_TRUE(phones_.Start(dir_, Address(1), {}));
  const std::string image = Pattern(300);
  EXPECT_EQ(Run(Job(Address(1), ImageFile(image))), TransferOutcome::kFinished);

  const auto sessions = Sessions(1, 1);
  ASSERT_EQ(sessions.size(), 1u) << "the probe finds the phone restarting";
  EXPECT_EQ(sessions[0].kind, "firmware");
  EXPECT_EQ(sessions[0].outcome, "ok");
  EXPECT_EQ(sessions[0].chunks, 4);
  EXPECT_EQ(sessions[0].firmwareSize, 512u);
  EXPECT_EQ(sessions[0].firmwareCrc, PaddedCrc(image));

  // 300 bytes are padded to 512, which makes four chunks of 128. Each text names the offset where
  // its chunk begins and comes before that chunk's Step, so the last one is 384 and not 512. The
  // range also ends at the padded size.
  const std::vector<std::string> expected{"Create",         "SetTitle Wait[" + Address(1) + "]...",
                                          "Place 5 3",      "SetStep 128",
                                          "SetRange 0 512", "SetText Loading data 0",
                                          "Step",           "SetText Loading data 128",
                                          "Step",           "SetText Loading data 256",
                                          "Step",           "SetText Loading data 384",
                                          "Step",           "Destroy"};
  EXPECT_EQ(progress_.calls, expected);
  EXPECT_EQ(pauses_, std::vector<int>{500}) << "the pause before the probe";
}

// The image itself arrives whole; only the probe afterwards tells the outcome. A phone that still
// accepts a connection has not restarted, so the second session, an empty one, turns the result
// into kInvalidUpdateMethod.
TEST_F(FirmwareTransferTest, PhoneThatKeepsAcceptingConnectionsDidNotTakeTheImage) {
  ASSERT_TRUE(phones_.Start(dir_, Address(2), {"--fault", Address(2) + "=no-reboot"}));
  const std::string image = Pattern(1048576);  // a whole number of units: no padding
  EXPECT_EQ(Run(Job(Address(2), ImageFile(image))), TransferOutcome::kInvalidUpdateMethod);

  const auto sessions = Sessions(2, 2);
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].kind, "firmware");
  EXPECT_EQ(sessions[0].chunks, 8192);
  EXPECT_EQ(sessions[0].firmwareSize, 1048576u);
  EXPECT_EQ(sessions[0].firmwareCrc, phonesim::Crc32(image.data(), image.size()));
  EXPECT_EQ(sessions[1].kind, "empty") << "nothing is sent on the probe";
  EXPECT_EQ(progress_.Count("Step"), 8192);
  // The last three calls are the text, its Step and Destroy. The last of the 8192 chunks begins at
  // 1048576 - 128 = 1048448.
  EXPECT_EQ(progress_.calls[progress_.calls.size() - 3], "SetText Loading data 1048448");
}

// No bytes need no padding, so there are no chunks and no Step, yet the window is still opened and
// closed once, and the phone records a good firmware session.
TEST_F(FirmwareTransferTest, EmptyImageSendsOnlyTheEndCommand) {
  ASSERT_TRUE(phones_.Start(dir_, Address(3), {}));
  EXPECT_EQ(Run(Job(Address(3), ImageFile(""))), TransferOutcome::kFinished);
  const auto sessions = Sessions(3, 1);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].kind, "firmware");
  EXPECT_EQ(sessions[0].outcome, "ok");
  EXPECT_EQ(sessions[0].chunks, 0);
  EXPECT_EQ(progress_.Count("Step"), 0);
  EXPECT_EQ(progress_.Count("Destroy"), 1);
}

TEST_F(FirmwareTransferTest, FailuresGiveTheirTextAndCloseTheProgressWindowTheyOpened) {
  struct Case {
    const char* what;
    std::string address;
    TransferOutcome outcome;
    int windows;  // progress windows opened (and destroyed)
    int steps;
    bool calls;  // a connection is attempted
  };
  // .10 refuses, .11 accepts and never answers, .12 never acknowledges the end command; no
  // phone answers at .13.
  ASSERT_TRUE(phones_.Start(dir_, Address(10) + "-" + Address(12),
                            {"--fault", Address(10) + "=refuse", "--fault", Address(11) + "=silent",
                             "--fault", Address(12) + "=no-commit-ack"}));
  // The four rows without a connection expect no window, so the window may only be created once
  // the phone has accepted. The silent phone gives a window but no Step; the last row gets through
  // all its chunks and fails at the end command.
  const Case cases[] = {
      {"refusing phone", Address(10), TransferOutcome::kCannotConnect, 0, 0, true},
      {"no phone", Address(13), TransferOutcome::kCannotConnect, 0, 0, true},
      {"not a dotted quad", "phone-7", TransferOutcome::kCannotConnect, 0, 0, false},
      {"broadcast", "255.255.255.255", TransferOutcome::kCannotConnect, 0, 0, false},
      {"silent phone", Address(11), TransferOutcome::kConnectionFailed, 1, 0, true},
      {"end command unacknowledged", Address(12), TransferOutcome::kConnectionFailed, 1, 4, true},
  };
  // 400 bytes are padded to 512, hence the 4 steps in the last row.
  const std::string path = ImageFile(Pattern(400));
  for (const Case& c : cases) {
    progress_.calls.clear();
    pauses_.clear();
    // Created anew for each case and before its run, so the search for "Calling " concerns this
    // run's output.
    DebugSink debug;
    EXPECT_EQ(Run(Job(c.address, path)), c.outcome) << c.what;
    EXPECT_EQ(debug.Text().find("Calling ") != std::string::npos, c.calls) << c.what;
    EXPECT_EQ(progress_.Count("Create"), c.windows) << c.what;
    EXPECT_EQ(progress_.Count("Destroy"), c.windows) << c.what;
    EXPECT_EQ(progress_.Count("Step"), c.steps) << c.what;
    EXPECT_TRUE(pauses_.empty()) << c.what << ": no probe after a failure";
  }
}

// The first attempt and ten more make eleven, with a pause of 200 ms before each repeat. The file
// is dealt with before the phone: the listener's queue stays empty and no window call is made.
TEST_F(FirmwareTransferTest, FileThatCannotBeOpenedIsTriedTenTimesMoreAndNoConnectionIsMade) {
  // The kernel completes a connection to a listening socket without an accept, so even an attempt
  // dropped at once would show as pending.
  loadertest::Listener phone(LoaderTestAddress(20));
  ASSERT_TRUE(phone.ok());
  EXPECT_EQ(Run(Job(Address(20), dir_ / "missing.bin")), TransferOutcome::kCannotOpenFile);
  EXPECT_EQ(pauses_, std::vector<int>(10, 200));
  EXPECT_FALSE(phone.HasPending());
  EXPECT_TRUE(progress_.calls.empty());

  pauses_.clear();
  // Only the outcome and the missing connection are checked for a folder; how many pauses it takes
  // is left open.
  EXPECT_EQ(Run(Job(Address(20), dir_.path().string())), TransferOutcome::kCannotOpenFile)
      << "a folder opens but cannot be read";
  EXPECT_FALSE(phone.HasPending());
}

TEST_F(FirmwareTransferTest, FileThatBecomesReadableDuringTheRetriesIsSent) {
  ASSERT_TRUE(phones_.Start(dir_, Address(4), {}));
  const std::string image = Pattern(256);
  const std::string path = dir_ / "late.bin";
  // The file appears during the third pause, so attempts one to three fail and the fourth opens
  // it. That gives three pauses of 200 and then the 500 before the probe.
  auto appearOnThird = [&](int n) {
    if (n == 3) loadertest::WriteWholeFile(path, image);
  };
  EXPECT_EQ(Run(Job(Address(4), path), appearOnThird), TransferOutcome::kFinished);
  EXPECT_EQ(pauses_, (std::vector<int>{200, 200, 200, 500}));
  const auto sessions = Sessions(4, 1);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].firmwareSize, 256u);
  EXPECT_EQ(sessions[0].firmwareCrc, phonesim::Crc32(image.data(), image.size()));
}

}  // namespace
