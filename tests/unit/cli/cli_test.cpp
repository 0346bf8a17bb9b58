// telvira-cli as a script sees it: run as a subprocess from a fresh working directory with
// its own settings hive; exit status, stderr (one line per message box), stdout, and that
// nothing but the update log file is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../config/config_test_support.h"
#include "config/item_table.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

namespace fs = std::filesystem;

namespace {

struct CliRun {
  // Stays -1 when the run is cut off by the time limit. No finished process yields that value, so
  // it matches no expected status.
  int status = -1;
  std::string out, err;
};

class CliTest : public ::testing::Test {
 protected:
  // Runs telvira-cli with args in the working directory; gives up (and fails) after a minute.
  CliRun Cli(const std::vector<std::string>& args) {
    const fs::path outFile = io_.path() / "stdout", errFile = io_.path() / "stderr";
    pid_t pid = fork();
    if (pid == 0) {
      // Each step before the program starts has its own exit status: 120 for the folder, 121 for
      // the redirection, 123 for the size limit and 122 for execv. None is a status the tests
      // expect, so a broken setup is not taken for a result of telvira-cli. _exit is used because
      // exit would run the test process's exit handlers and flush its copied stdio buffers a
      // second time.
      if (chdir(cwd_.path().c_str()) != 0) _exit(120);
      // Set after the fork, so the test process keeps its own environment.
      setenv("TELVIRA_HKCU", hive_.path().c_str(), 1);
      setenv("TZ", "UTC0", 1);
      // Tests call Cli several times and reuse these two files. Without O_TRUNC a short output
      // would keep the tail of a longer earlier one.
      int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(121);
      // The ignored signal and the limit both survive execv. If SIGXFSZ kept its default action,
      // the first write past the limit would kill the program instead of failing with EFBIG. The
      // limit holds for the redirected stdout and stderr files as well.
      if (fileSizeLimit_ > 0) {
        // A disk that fills: no file grows past the limit, and a write that would fails.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileSizeLimit_, fileSizeLimit_};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
      }
      // The pointers borrow the strings in args, which live until execv replaces the process
      // image. execv needs the closing null pointer to find the end of the list.
      std::vector<char*> argv{const_cast<char*>(TELVIRA_CLI)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(TELVIRA_CLI, argv.data());
      _exit(122);
    }
    CliRun run;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has ended, so
    // polling stops at the call that fills in status.
    if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60))) {
      kill(pid, SIGKILL);
      // The blocking wait after SIGKILL reaps the child, so no zombie outlives the test.
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "telvira-cli hung";
      return run;
    }
    // A death by signal is reported as a shell does it: SIGSEGV, signal 11, gives 139. A crash
    // therefore never looks like one of the small statuses the tests expect.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // stdout stays as written, because tests compare it with the real name of the log file. stderr
    // has its times normalised so that it can be compared with fixed texts.
    run.out = ReadBytes(outFile);
    run.err = NormaliseTimes(ReadBytes(errFile));
    return run;
  }
  // What the working directory holds, by name.
  std::vector<std::string> CwdNames() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(cwd_.path())) names.push_back(e.path().filename());
    // directory_iterator promises no order. Sorting also puts a "Log..." name ahead of
    // "fleet.csv", since capitals come first in byte order, and tests that read names[0] as the
    // log depend on that.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Returns a placeholder instead of failing by itself, so the caller's comparison fails and shows
  // why. The file must be the only one in the working directory, which rules out tests that copy
  // their input there.
  std::string OnlyLog() const {
    auto names = CwdNames();
    if (names.size() != 1 || names[0].rfind("Log", 0) != 0) return "<no single log>";
    return NormaliseTimes(ReadBytes(cwd_.path() / names[0]));
  }
  // In the hive a key is a path of folders and a value is a file, so the remembered name can be
  // read without the registry code.
  std::string Remembered() const {
    return ReadBytes(hive_.path() / "Brenmark/Telvira/ConfigFile/SrcName");
  }

  // Captured output and generated inputs have folders of their own, so whatever turns up in cwd_
  // was put there by the program or copied in by the test itself.
  TempDir cwd_, hive_, io_, inputs_;
  rlim_t fileSizeLimit_ = 0;  // 0: none
};

std::string Asset(const char* name) { return ConfigAsset(name).string(); }

const std::string kSyntax = "CSV file syntax check error!\nPlease check update log file!\n";
// Takes the bare file name, because the message leaves out the folder even when the command was
// given a full path.
std::string Header(const std::string& file) {
  return "Read file(" + file +
         ") head part flag error!! Please use create template function create a new config "
         "file!\n";
}

// Status 0 is a load without complaint, 1 a load with rejected lines, syntax errors or no phones,
// and 2 a file that could not be read or has a wrong header. Rejected lines alone leave Update
// Setting enabled for the phones that did load, while a syntax error or an empty table disables
// it. A wrong header still leaves an update log, but a file that cannot be read leaves none.
TEST_F(CliTest, ExitStatusMessagesAndSummary) {
  struct Case {
    std::string file;
    int status;
    std::string err;
    std::string out;
    bool log;  // an update log file is created
  } cases[] = {
      {fs::path(TELVIRA_ASSETS).parent_path().parent_path() / "examples/fleet.csv", 0, "",
       "12 phones loaded, Update Setting enabled\n", true},
      {Asset("spreadsheet-saved.csv"), 0, "", "4 phones loaded, Update Setting enabled\n", true},
      {Asset("rejected-lines.csv"), 1,
       "Phone config file(rejected-lines.csv) error! \nPlease check the log "
       "file(LogYY-MM-DD-hh-mm-ss.txt)!\n",
       "3 phones loaded, Update Setting enabled\n", true},
      {Asset("bad-values.csv"), 1, kSyntax, "24 phones loaded, Update Setting disabled\n", true},
      {Asset("rejected-and-duplicate.csv"), 1,
       "Phone config file(rejected-and-duplicate.csv) error! \nPlease check the log "
       "file(LogYY-MM-DD-hh-mm-ss.txt)!\n" +
           kSyntax,
       "2 phones loaded, Update Setting disabled\n", true},
      {Asset("zero-byte-in-password.csv"), 1,
       "Phone config file(zero-byte-in-password.csv) error! \nPlease check the log "
       "file(LogYY-MM-DD-hh-mm-ss.txt)!\n",
       "2 phones loaded, Update Setting enabled\n", true},
      {Asset("only-header.csv"), 1, "", "0 phones loaded, Update Setting disabled\n", true},
      {Asset("all-lines-rejected.csv"), 1,
       "Phone config file(all-lines-rejected.csv) error! \nPlease check the log "
       "file(LogYY-MM-DD-hh-mm-ss.txt)!\n",
       "0 phones loaded, Update Setting disabled\n", true},
      {Asset("heading-before-number-line.csv"), 2, Header("heading-before-number-line.csv"),
       "0 phones loaded, Update Setting disabled\n", true},
      {Asset("only-commas.csv"), 2, Header("only-commas.csv"),
       "0 phones loaded, Update Setting disabled\n", true},
      {"/proc/self/mem", 2, "File Sharing Violation Error!\n",
       "0 phones loaded, Update Setting disabled\n", false},
      {"missing.csv", 2, "telvira-cli: cannot open 'missing.csv': No such file or directory\n",
       "0 phones loaded, Update Setting disabled\n", false},
      {"/", 2, "telvira-cli: cannot open '/': Is a directory\n",
       "0 phones loaded, Update Setting disabled\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Logs of earlier cases would otherwise pile up and break the check for a single name.
    for (auto& e : fs::directory_iterator(cwd_.path())) fs::remove_all(e.path());
    CliRun run = Cli({"check", c.file});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    auto names = CwdNames();
    if (c.log) {
      ASSERT_EQ(names.size(), 1u);
      // 24 characters are "Log" (3), YY-MM-DD-hh-mm-ss (17) and ".txt" (4).
      EXPECT_TRUE(names[0].size() == 24 && names[0].rfind("Log", 0) == 0) << names[0];
      // The update log file is named on stdout too.
      EXPECT_EQ(run.out, c.out + "Update log: " + (cwd_.path() / names[0]).string() + "\n");
    } else {
      EXPECT_EQ(run.out, c.out);
      EXPECT_TRUE(names.empty());
    }
  }
}

TEST_F(CliTest, RemembersTheAbsolutePathAndLogsInTheCurrentDirectory) {
  fs::copy_file(ConfigAsset("duplicates.csv"), cwd_.path() / "fleet.csv");
  CliRun run = Cli({"check", "fleet.csv"});
  EXPECT_EQ(run.status, 1);
  // The command got a relative name, so the program must have joined it to its working directory
  // before storing it.
  EXPECT_EQ(Remembered(), (cwd_.path() / "fleet.csv").string());
  auto names = CwdNames();
  // The two names are the copied input and the log, and the log sorts first. This is an ASSERT
  // because names[0] is read next.
  ASSERT_EQ(names.size(), 2u);
  std::string log = NormaliseTimes(ReadBytes(cwd_.path() / names[0]));
  std::string golden = ReadBytes(ConfigAsset("duplicates.log"));
  // The banner names the file as chosen here.
  for (std::size_t at; (at = golden.find("duplicates.csv")) != std::string::npos;)
    golden.replace(at, 14, "fleet.csv");
  EXPECT_EQ(log, golden);
}

// A load names each journal a killed firmware run left beside its log, as the next firmware run
// would; a journal a live run holds is not named, and the load's log and status stay as they are.
TEST_F(CliTest, ALoadNamesTheJournalAKilledFirmwareRunLeft) {
  fs::copy_file(ConfigAsset("duplicates.csv"), cwd_.path() / "fleet.csv");
  // Nobody holds a lock on this journal, and that is what marks its run as killed. The name alone
  // does not tell the two journals apart.
  const fs::path left = cwd_.path() / "Log26-12-20-09-00-00.txt.4242-0.firmware-journal";
  const fs::path live = cwd_.path() / "Log26-12-20-09-00-00.txt.4243-0.firmware-journal";
  std::ofstream(left, std::ios::binary) << "26.12.20 09:00:10\r\nPhone(00:1f:c6:00:00:01) done\r\n";
  std::ofstream(live, std::ios::binary) << "";
  // An flock belongs to the open file description, so the program, which opens the journal anew,
  // finds it locked. O_CLOEXEC keeps the program from inheriting this descriptor and with it the
  // lock.
  const int liveFd = open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(liveFd, LOCK_EX | LOCK_NB), 0);

  CliRun run = Cli({"check", "fleet.csv"});
  // Closing releases the lock, so it has to wait until the run has ended.
  close(liveFd);
  EXPECT_EQ(run.status, 1);
  // The journal's path contains a time, and run.err has been normalised, so the expected text must
  // go through the same step.
  EXPECT_NE(run.err.find(NormaliseTimes("A firmware run was killed before its report: " +
                                        left.string() + " holds the phones it finished.\n")),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find(".4243-0."), std::string::npos) << run.err;
  std::string log;
  // The journals start with "Log" too and lie in the same folder. Only the update log has a name
  // of exactly 24 characters, so the length picks it out.
  for (const std::string& name : CwdNames())
    if (name.rfind("Log", 0) == 0 && name.size() == std::string("Log26-12-20-09-00-00.txt").size())
      log = NormaliseTimes(ReadBytes(cwd_.path() / name));
  std::string golden = ReadBytes(ConfigAsset("duplicates.log"));
  // 14 is the length of "duplicates.csv". The loop ends because the replacement does not contain
  // the text searched for.
  for (std::size_t at; (at = golden.find("duplicates.csv")) != std::string::npos;)
    golden.replace(at, 14, "fleet.csv");
  EXPECT_EQ(log, golden);
}

// An update log the disk cannot take whole is a failure the run names, never an exit 0 (or a
// plain 1) beside an empty or cut log.
TEST_F(CliTest, ALogTheDiskCannotTakeWholeIsAFailure) {
  fs::copy_file(ConfigAsset("bad-values.csv"), cwd_.path() / "fleet.csv");
  fileSizeLimit_ = 1024;  // the log of this file is about 2 KB
  CliRun run = Cli({"check", "fleet.csv"});
  // The same file gives status 1 when its log can be written, so the 2 comes from the cut log.
  EXPECT_EQ(run.status, 2);
  // "File too large" is the system's text for EFBIG, the error of a write past the limit set in
  // Cli.
  EXPECT_NE(run.err.find("could not be written whole (File too large)"), std::string::npos)
      << run.err;
  // Only the start of the name is compared, since the rest is the time of the run.
  EXPECT_NE(run.err.find("The update log file " + cwd_.path().string() + "/Log"), std::string::npos)
      << run.err;
}

// The commands whose help names --output-dir take it: the update log of the load goes there and
// nothing into the current folder. A file without phones ends each before any phone is reached.
TEST_F(CliTest, OutputDirTakesTheUpdateLog) {
  for (const char* command : {"check", "push", "diff"}) {
    SCOPED_TRACE(command);
    // A new folder for each command, so the count of 1 below is that command's own log.
    const TempDir out;
    CliRun run =
        Cli({command, "--output-dir", out.path().string(), Asset("all-lines-rejected.csv")});
    // Only the usage status 64 is ruled out, which shows that the command accepted the option. How
    // each command ends on a file without phones is not pinned down here.
    EXPECT_NE(run.status, 64) << run.err;
    int logs = 0;
    for (auto& e : fs::directory_iterator(out.path()))
      logs += e.path().filename().string().rfind("Log", 0) == 0 ? 1 : 0;
    EXPECT_EQ(logs, 1);
    EXPECT_TRUE(CwdNames().empty());
  }
}

// The cells are CP932 (half-width and full-width katakana); the terminal gets their characters.
TEST_F(CliTest, PrintTableShowsTheRowsAsTheWindowDoes) {
  CliRun run = Cli({"check", "--print-table", Asset("print-table.csv")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // An empty cell still takes its tab, as the third cell of the first row does, so the columns
  // stay in step. The rows come before the summary and the log's name.
  EXPECT_EQ(run.out,
            "-\t-\t\t192.168.1.101\t2001\text2001\t******\t255.255.255.0\t192.168.1.1\tNULL\t\t"
            "ENABLE\t192.168.1.5\t\xef\xbe\x8c\xef\xbe\x9e\xef\xbe\x9b."
            "lan\tRFC2833\t5060\t5060\t10000\t184\tTone1\t"
            "G.711U\t20\t8\tDISABLE\tENABLE\t\t(GMT+09:00)Tokyo,Osaka,Sapporo\tNO\tYES\n"
            "-\t-\t00:1f:c6:3a:10:02\t192.168.1.102\t2002\text2002\t******\t255.255.255.0\t"
            "192.168.1.1\t192.168.1.1\t0.0.0.0\tdisable\t\t\xe3\x83\xa4\xe3\x83\x9e.lan\tPass "
            "Through\t5062\t"
            "5062\t10002\t0\ttone13\tauto\t3\t15\tenable\tdisable\tNULL\t"
            "(GMT-12:00)Eniwetok,Kwajalein\tyes\tno\n"
            "2 phones loaded, Update Setting enabled\nUpdate log: " +
                (cwd_.path() / CwdNames().at(0)).string() + "\n");
}

// Inputs made inside the test: random bytes, one line of 50 MB without and after a header.
TEST_F(CliTest, LargeAndBinaryInputsEndWithAClearMessage) {
  std::string binary(1 << 16, '\0');
  // The fixed seed gives the same 65536 bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (char& c : binary) c = static_cast<char>(random());
  const std::string bigLine(50 << 20, '7');
  const std::string header = std::string(NumberLineText()) + "\r\n" + HeadingLineText() + "\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    std::string err;
    std::string logTail;  // how the update log file ends
  } cases[] = {
      {"binary.csv", binary, 2, Header("binary.csv"), "create a new config file!"},
      {"one-line.csv", bigLine, 2, Header("one-line.csv"), "create a new config file!"},
      {"big-data-line.csv", header + "-,-," + bigLine + "\r\n", 1,
       "Phone config file(big-data-line.csv) error! \nPlease check the log "
       "file(LogYY-MM-DD-hh-mm-ss.txt)!\n",
       "Line3:\tMAC address(item3) setting value too long!\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& e : fs::directory_iterator(cwd_.path())) fs::remove_all(e.path());
    // The stream is a temporary that is gone at the end of this statement, so the file is closed
    // before the program opens it.
    ASSERT_TRUE(std::ofstream(inputs_.path() / c.name, std::ios::binary) << c.bytes);
    CliRun run = Cli({"check", (inputs_.path() / c.name).string()});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    // at(0) throws when no log was written, which fails the test instead of reading past the end
    // of an empty vector.
    EXPECT_EQ(run.out, "0 phones loaded, Update Setting disabled\nUpdate log: " +
                           (cwd_.path() / CwdNames().at(0)).string() + "\n");
    std::string log = OnlyLog();
    // The size check comes first because the subtraction would wrap round for a log shorter than
    // the tail. On failure only the first 300 bytes are printed.
    EXPECT_TRUE(log.size() >= c.logTail.size() &&
                log.compare(log.size() - c.logTail.size(), c.logTail.size(), c.logTail) == 0)
        << log.substr(0, 300);
  }
}

TEST_F(CliTest, FileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const fs::path file = inputs_.path() / "locked.csv";
  // This file loads with status 0 when it is readable, so the 2 below comes from the missing
  // permission.
  fs::copy_file(ConfigAsset("spreadsheet-saved.csv"), file);
  fs::permissions(file, fs::perms::none);
  CliRun run = Cli({"check", file.string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "File Sharing Violation Error!\n");
  EXPECT_TRUE(CwdNames().empty());
}

// Most of the files named here do not exist, so a 64 in place of a 2 shows that arguments are
// checked before a file is opened. OUT and ADDRFILE are found to be the same although one is
// spelled "./out.csv".
TEST_F(CliTest, UsageHelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string outStart;  // how stdout starts
    std::string errStart;  // how stderr starts
  } cases[] = {
      // A usage error is one line that says where the help is.
      {{}, 64, "", "usage: telvira-cli COMMAND [ARGS]; see `telvira-cli --help`\n"},
      {{"frobnicate"},
       64,
       "",
       "telvira-cli: unknown command 'frobnicate'; see `telvira-cli --help`\n"},
      {{"check"}, 64, "", "telvira-cli check: FILE is missing; see `telvira-cli check --help`\n"},
      {{"check", "a.csv", "b.csv"},
       64,
       "",
       "telvira-cli check: only one FILE may be given; see `telvira-cli check --help`\n"},
      {{"push", "--bogus", "a.csv"},
       64,
       "",
       "telvira-cli push: unknown option --bogus; see `telvira-cli push --help`\n"},
      {{"pull", "fleet.csv"},
       64,
       "",
       "telvira-cli pull: --output OUT is missing; see `telvira-cli pull --help`\n"},
      {{"pull", "--output", "out.csv"},
       64,
       "",
       "telvira-cli pull: FILE is missing; see `telvira-cli pull --help`\n"},
      {{"pull", "--output", "out.csv", "--discover", "fleet.csv"},
       64,
       "",
       "telvira-cli pull: --discover takes no FILE; see `telvira-cli pull --help`\n"},
      {{"pull", "--output", "out.csv", "--discover", "--lines", "3"},
       64,
       "",
       "telvira-cli pull: --lines needs a FILE; see `telvira-cli pull --help`\n"},
      {{"pull", "--output", "out.csv", "--wait", "1", "fleet.csv"},
       64,
       "",
       "telvira-cli pull: --wait and --interface go with --discover; see `telvira-cli pull "
       "--help`\n"},
      {{"pull", "--output", "out.csv", "--discover", "--encoding", "utf-8"},
       64,
       "",
       "telvira-cli pull: --encoding needs a FILE; see `telvira-cli pull --help`\n"},
      {{"pull", "--output", "no-such-folder/out.csv", "--discover"},
       64,
       "",
       "telvira-cli pull: the folder of no-such-folder/out.csv does not exist; see `telvira-cli "
       "pull --help`\n"},
      {{"pull", "--output", "out.csv", "--address-output", "./out.csv", "--discover"},
       64,
       "",
       "telvira-cli pull: OUT and ADDRFILE are the same file; see `telvira-cli pull --help`\n"},
      // Every command that talks to phones over a link bounds one phone's whole exchange.
      {{"diff", "--phone-timeout", "0", "fleet.csv"},
       64,
       "",
       "telvira-cli diff: bad --phone-timeout '0' (1 to 3600 seconds); see `telvira-cli diff "
       "--help`\n"},
      {{"restore", "--phone-timeout", "3601", "Backup"},
       64,
       "",
       "telvira-cli restore: bad --phone-timeout '3601' (1 to 3600 seconds); see `telvira-cli "
       "restore --help`\n"},
      {{"pull", "--output", "out.csv", "--phone-timeout", "x", "--discover"},
       64,
       "",
       "telvira-cli pull: bad --phone-timeout 'x' (1 to 3600 seconds); see `telvira-cli pull "
       "--help`\n"},
      {{"--help"}, 0, "usage: telvira-cli COMMAND", ""},
      {{"check", "--help"},
       0,
       "usage: telvira-cli check [--print-table] [--output-dir DIR]\n"
       "                          [--encoding auto|cp932|utf-8] FILE",
       ""},
      {{"--version"}, 0, "telvira-cli 2.2\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status);
    // An empty expected start matches any output here, so the exact comparisons below are what
    // catch unwanted text.
    EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart);
    EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
    if (c.outStart.empty()) {
      EXPECT_EQ(run.out, "");
    }
    // Usage errors are compared in full, which keeps them to a single line. Help texts are checked
    // by their start alone.
    if (c.errStart.empty() || c.status == 64) {
      EXPECT_EQ(run.err, c.errStart);
    }
  }
  // The folder is not cleared between the cases, so this covers all of them at once.
  EXPECT_TRUE(CwdNames().empty());
  // The key's folder is missing, so none of these runs has stored a setting such as the last
  // file's name.
  EXPECT_FALSE(fs::exists(hive_.path() / "Brenmark"));
}

}  // namespace
