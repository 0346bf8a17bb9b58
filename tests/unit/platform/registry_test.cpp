// Registry and Profile: where the hive lives, values as bytes, names that must stay inside
// their key, and writes from many processes at once.
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one scope and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { hkcu_.emplace("TELVIRA_HKCU", dir_.path().c_str()); }
  void TearDown() override { Profile::SetProgram("Telvira"); }

  // Files under the root whose names mark them as unfinished writes.
  std::vector<std::string> LeftoverTemps() const {
    std::vector<std::string> found;
    for (auto& e : fs::recursive_directory_iterator(dir_.path()))
      if (e.path().filename().string().rfind(".tmp.", 0) == 0) found.push_back(e.path());
    return found;
  }

  TempDir dir_;
  std::optional<ScopedEnv> hkcu_;
};

TEST(RegistryRoot, ComesFromTheEnvironmentInOrder) {
  struct Case {
    const char* hkcu;
    const char* xdg;
    const char* home;
    const char* root;
  } cases[] = {
      {"/tmp/hive", "/tmp/xdg", "/tmp/home", "/tmp/hive"},
      {"", "/tmp/xdg", "/tmp/home", "/tmp/xdg"},
      {nullptr, nullptr, "/tmp/home", "/tmp/home/.config"},
      {nullptr, "", "/tmp/home", "/tmp/home/.config"},
  };
  for (const Case& c : cases) {
    ScopedEnv a("TELVIRA_HKCU", c.hkcu), b("XDG_CONFIG_HOME", c.xdg), h("HOME", c.home);
    EXPECT_EQ(Registry::Root(), fs::path(c.root)) << (c.hkcu ? c.hkcu : "(unset)");
  }
}

TEST_F(RegistryTest, ValuesKeepTheirBytesAndTheLastWriteWins) {
  const std::string bytes("line1\r\nline2\0tail\xff", 18);
  ASSERT_TRUE(Registry::WriteValue("Brenmark/Telvira/Peer", "IPAddress", "first"));
  ASSERT_TRUE(Registry::WriteValue("Brenmark/Telvira/Peer", "IPAddress", bytes));
  EXPECT_EQ(Registry::ReadValue("Brenmark/Telvira/Peer", "IPAddress"), bytes);
  EXPECT_TRUE(fs::is_regular_file(dir_.path() / "Brenmark/Telvira/Peer/IPAddress"));
  EXPECT_EQ(Registry::ReadValue("Brenmark/Telvira/Peer", "Missing"), std::nullopt);
  // A subkey is not a value: reading it gives nothing, and a profile read its default.
  EXPECT_EQ(Registry::ReadValue("Brenmark/Telvira", "Peer"), std::nullopt);
  ASSERT_TRUE(Registry::CreateKey("Brenmark/Telvira/ConfigFile/SrcName"));
  EXPECT_EQ(Profile::GetString("ConfigFile", "SrcName", "Template.csv"), "Template.csv");
  EXPECT_TRUE(LeftoverTemps().empty());
}

TEST_F(RegistryTest, KeysAreCreatedOnlyWhenAsked) {
  EXPECT_FALSE(Registry::WriteValue("Brenmark/Mulestate/Log", "item1", "OK", false));
  EXPECT_FALSE(Registry::KeyExists("Brenmark/Mulestate/Log"));
  ASSERT_TRUE(Registry::CreateKey("Brenmark/Mulestate/Log"));
  EXPECT_TRUE(Registry::WriteValue("Brenmark/Mulestate/Log", "item1", "OK", false));
  EXPECT_EQ(Registry::ReadValue("Brenmark/Mulestate/Log", "item1"), "OK");
}

TEST_F(RegistryTest, DeletingRemovesValuesAndWholeKeys) {
  ASSERT_TRUE(Registry::WriteValue("Brenmark/Mulestate/Log", "item1", "a"));
  ASSERT_TRUE(Registry::WriteValue("Brenmark/Mulestate/Log/Sub", "x", "b"));
  EXPECT_TRUE(Registry::DeleteValue("Brenmark/Mulestate/Log", "item1"));
  EXPECT_EQ(Registry::ReadValue("Brenmark/Mulestate/Log", "item1"), std::nullopt);
  EXPECT_TRUE(Registry::DeleteKey("Brenmark/Mulestate"));
  EXPECT_FALSE(Registry::KeyExists("Brenmark/Mulestate/Log/Sub"));
  EXPECT_TRUE(Registry::KeyExists("Brenmark"));
}

TEST_F(RegistryTest, NamesCannotLeaveTheirKey) {
  // Outside the root, a name of this test's own: other programs come and go in the folder
  // around it.
  const fs::path outside = dir_.path().parent_path();
  const std::string escape = dir_.path().filename().string() + "-escaped";
  struct Case {
    std::string key;
    std::string name;
  } cases[] = {
      {"Brenmark/Telvira", ".."},
      {"Brenmark/Telvira", "a/b"},
      {"Brenmark/Telvira", ""},
      {"Brenmark/Telvira", "."},
      {outside.string(), escape},
      {"Brenmark/../../" + escape, "y"},
      {"", escape},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Registry::WriteValue(c.key, c.name, "v")) << c.key << " " << c.name;
    EXPECT_EQ(Registry::ReadValue(c.key, c.name), std::nullopt) << c.key << " " << c.name;
  }
  EXPECT_FALSE(Registry::DeleteKey("Brenmark/.."));
  EXPECT_TRUE(fs::exists(dir_.path()));
  EXPECT_FALSE(fs::exists(outside / escape));
}

TEST_F(RegistryTest, ProfileUsesTheProgramsSectionKey) {
  EXPECT_EQ(Profile::SectionKey("ConfigFile"), "Brenmark/Telvira/ConfigFile");
  EXPECT_EQ(Profile::GetString("ConfigFile", "SrcName", "Template.csv"), "Template.csv");
  ASSERT_TRUE(Profile::WriteString("ConfigFile", "SrcName", "/home/admin/fleet.csv"));
  EXPECT_EQ(Profile::GetString("ConfigFile", "SrcName", "Template.csv"), "/home/admin/fleet.csv");
  EXPECT_EQ(Registry::ReadValue("Brenmark/Telvira/ConfigFile", "SrcName"), "/home/admin/fleet.csv");

  Profile::SetProgram("Loadmule");
  EXPECT_EQ(Profile::SectionKey("Peer"), "Brenmark/Loadmule/Peer");
  EXPECT_EQ(Profile::GetString("ConfigFile", "SrcName", "none"), "none");
}

TEST_F(RegistryTest, ProfileIntegersAreDecimalText) {
  EXPECT_EQ(Profile::GetInt("ProgramUpdate", "LoaderMax", 5), 5);
  struct Case {
    long long value;
  } cases[] = {{0}, {20}, {-1}, {9223372036854775807LL}, {-9223372036854775807LL - 1}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Profile::WriteInt("ProgramUpdate", "LoaderMax", c.value));
    EXPECT_EQ(Registry::ReadValue("Brenmark/Telvira/ProgramUpdate", "LoaderMax"),
              std::to_string(c.value));
    EXPECT_EQ(Profile::GetInt("ProgramUpdate", "LoaderMax", 5), c.value);
  }
  ASSERT_TRUE(Profile::WriteString("ProgramUpdate", "LoaderMax", "abc"));
  EXPECT_EQ(Profile::GetInt("ProgramUpdate", "LoaderMax", 5), 0);
}

// Twenty processes each write a value of their own and one shared value many times, reading
// the shared one back each time: nothing is lost, nobody ever sees a torn value.
// The settings hold the template password and the last paths: the folders they create are
// the user's alone and the values readable by the user only, whatever the umask allows.
TEST_F(RegistryTest, SettingsAreTheUsersAlone) {
  const fs::path root = dir_.path() / "hive";
  ScopedEnv hkcu("TELVIRA_HKCU", root.c_str());
  const mode_t before = ::umask(0);
  const bool written = Profile::WriteString("Template", "Password", "480917");
  ::umask(before);
  ASSERT_TRUE(written);
  auto mode = [](const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
  };
  for (const fs::path& folder :
       {root, root / "Brenmark", root / "Brenmark/Telvira", root / "Brenmark/Telvira/Template"})
    EXPECT_EQ(mode(folder), 0700u) << folder;
  EXPECT_EQ(mode(root / "Brenmark/Telvira/Template/Password"), 0600u);
}

TEST_F(RegistryTest, ManyProcessesWriteAtOnce) {
  constexpr int kProcesses = 20;
  constexpr int kRounds = 100;
  const std::string key = "Brenmark/Mulestate/Log";
  // A value is its writer and round repeated, so a mix of two writes shows.
  auto valueOf = [](int writer, int round) {
    std::string unit = "w" + std::to_string(writer) + "r" + std::to_string(round) + ";";
    std::string v;
    while (v.size() < 600) v += unit;
    return v;
  };
  // Whole when it is exactly the value that its first unit names.
  auto wellFormed = [&](const std::string& v) {
    int writer = -1, round = -1;
    if (std::sscanf(v.c_str(), "w%dr%d;", &writer, &round) != 2) return false;
    return v == valueOf(writer, round);
  };

  std::vector<pid_t> children;
  for (int w = 0; w < kProcesses; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int bad = 0;
      for (int r = 0; r < kRounds; ++r) {
        if (!Registry::WriteValue(key, "item" + std::to_string(w), valueOf(w, r))) bad |= 1;
        if (!Registry::WriteValue(key, "shared", valueOf(w, r))) bad |= 2;
        auto seen = Registry::ReadValue(key, "shared");
        if (!seen || !wellFormed(*seen)) bad |= 4;
      }
      _exit(bad);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  for (int w = 0; w < kProcesses; ++w)
    EXPECT_EQ(Registry::ReadValue(key, "item" + std::to_string(w)), valueOf(w, kRounds - 1));
  auto shared = Registry::ReadValue(key, "shared");
  ASSERT_TRUE(shared);
  EXPECT_TRUE(wellFormed(*shared));
  EXPECT_TRUE(LeftoverTemps().empty());
}

}  // namespace
