// Loadmule against the lab's phones over the veth pair: seven loaders at once, one per phone,
// each in its own window slot and with its own row, as a firmware run starts them.
// Phones: .101-.103 take the image and restart, .104 keeps accepting connections, .105
// refuses, .106 accepts and never answers; nothing answers at .150.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "loader/loader_command_line.h"
#include "loader/state_log.h"
#include "loader_test_env.h"
#include "phonesim/session_record.h"
#include "platform/registry.h"

namespace {

// Starts one loader process per row of a phone table, lets them all run at the same time, and then
// checks what each left behind. A loader is judged by its state log row and by its error file,
// which must be empty. Where the whole image reaches the phone, the phone's own session record is
// checked too. All loaders are started before any is waited for, and nothing is checked until
// every one has ended.
struct Phone {
  std::string address;
  std::string outcome;
  bool takesImage;  // the whole image reaches the phone
};

TEST(LoaderLab, EveryLoaderOfARunLeavesItsPhonesOutcome) {
  const char* state = std::getenv("TELVIRA_LAB_STATE");
  if (!state) GTEST_SKIP() << "runs inside the network lab (lab/with-lab)";

  loadertest::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string hkcu = dir / "hkcu";
  std::filesystem::create_directory(hkcu);
  // Set in this process as well as in the loaders' environment, so that the key created here and
  // the rows read back at the end belong to the same registry the loaders write to.
  setenv("TELVIRA_HKCU", hkcu.c_str(), 1);
  const std::string key = std::string(kDefaultStateLogKey) + "/lab";
  ASSERT_TRUE(Registry::CreateKey(key));

  std::filesystem::create_directory(dir / "fw images");
  const std::string path = dir / "fw images/orvo 3.1.bin";
  std::string image(5000, '\0');
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 13 % 256);
  ASSERT_TRUE(loadertest::WriteWholeFile(path, image));
  // The phone receives the 5000 bytes as 5120, the last 120 being 0xFF. Size and CRC are therefore
  // checked against this copy and not against the file.
  std::string padded = image;
  padded.resize(5120, '\xFF');

  const std::vector<Phone> phones{
      {"192.168.1.101", "Transfer firmware finished!", true},
      {"192.168.1.102", "Transfer firmware finished!", true},
      {"192.168.1.103", "Transfer firmware finished!", true},
      {"192.168.1.104", "Invalid update method", true},
      {"192.168.1.105", "Can not connect to IP phone", false},
      {"192.168.1.106", "Tcp connection failed", false},
      {"192.168.1.150", "Can not connect to IP phone", false},
  };
  const std::map<std::string, std::string> env{{"TELVIRA_HKCU", hkcu},
                                               {kStateLogKeyVariable, key},
                                               {"DISPLAY", ""},
                                               {"WAYLAND_DISPLAY", ""}};
  const int count = static_cast<int>(phones.size());
  std::vector<std::unique_ptr<loadertest::Child>> loaders;
  for (int i = 0; i < count; ++i) {
    loaders.push_back(std::make_unique<loadertest::Child>());
    // The item number ties a loader to its results: the phone at .104 has i = 3, so its outcome is
    // in row 13 and its stderr in loader13.err.
    const int item = 10 + i;
    ASSERT_TRUE(loaders.back()->Start(
        LOADMULE_EXE, {BuildLoaderCommandLine(phones[i].address, item, path, count, i)}, env,
        dir / ("loader" + std::to_string(item) + ".err")));
  }
  for (auto& loader : loaders)
    ASSERT_NE(loader->WaitExit(60000), loadertest::Child::kRunning) << "a loader did not end";

  for (int i = 0; i < count; ++i) {
    const Phone& phone = phones[i];
    EXPECT_EQ(ReadStateLog(key, 10 + i), phone.outcome) << phone.address;
    EXPECT_EQ(loadertest::ReadWholeFile(dir / ("loader" + std::to_string(10 + i) + ".err")), "")
        << phone.address << ": nothing is shown";
    // A phone that never gets the image has no firmware session to look at. The one at .104 is
    // still checked: its update ends in an error, but the image arrived whole.
    if (!phone.takesImage) continue;
    const auto sessions = phonesim::WaitForSessions(state, phone.address, 1);
    ASSERT_GE(sessions.size(), 1u) << phone.address;
    EXPECT_EQ(sessions[0].kind, "firmware") << phone.address;
    EXPECT_EQ(sessions[0].outcome, "ok") << phone.address;
    EXPECT_EQ(sessions[0].firmwareSize, 5120u) << phone.address;
    EXPECT_EQ(sessions[0].firmwareCrc, phonesim::Crc32(padded.data(), padded.size()))
        << phone.address;
  }
  unsetenv("TELVIRA_HKCU");
}

}  // namespace
