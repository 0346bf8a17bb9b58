// The tool's workbook templates in LibreOffice Calc: a Phone#, digest ID and password typed
// into them with their leading zeros keep them when Calc saves, because every column is text.
// Calc runs headless (python3-uno); without it the test says it was skipped.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/session.h"
#include "config/config_load.h"
#include "discovery/template_files.h"
#include "support/scripted_ui_host.h"
#include "support/temp_dir.h"

namespace {

TEST(LibreOfficeTest, ZerosTypedIntoTheTemplatesStay) {
  TempDir dir, hive;
  setenv("TELVIRA_HKCU", hive.path().c_str(), 1);
  Session session;
  session.strStartDir = dir.path().string() + "/";
  std::string command = std::string(TELVIRA_UNO_PYTHON) + " " + TELVIRA_CALC_TYPE_INTO;
  for (const char* ext : {"xlsx", "ods"}) {
    const std::string in = dir.File(std::string("TemplateConfig.") + ext);
    ASSERT_TRUE(WriteConfigTemplate(in, {}, "480917", TextEncoding::kCp932));
    // Row 3 is the first phone: Phone#, digest ID and password as an administrator types them.
    command += " " + in + " " + dir.File(std::string("typed.") + ext) +
               " E3 0312345678 F3 007 G3 00123456 --";
  }
  const int status = std::system((command + " 2>" + dir.File("calc.err")).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77)
    GTEST_SKIP() << "LibreOffice Calc with python3-uno is not installed";
  if (WEXITSTATUS(status) != 0) {
    std::ifstream err(dir.File("calc.err"));
    FAIL() << command << "\n" << std::string(std::istreambuf_iterator<char>(err), {});
  }

  for (const char* ext : {"xlsx", "ods"}) {
    SCOPED_TRACE(ext);
    ScriptedUiHost host;
    ConfigLoad load(session);
    load.Open(host, dir.File(std::string("typed.") + ext));
    load.Wait();
    ASSERT_EQ(session.phoneTable.RowCount(), 4);
    EXPECT_EQ(session.phoneTable.Cell(0, 4), "0312345678");
    EXPECT_EQ(session.phoneTable.Cell(0, 5), "007");
    EXPECT_EQ(session.phoneTable.Cell(0, 6), "00123456");
    EXPECT_EQ(session.phoneTable.Cell(1, 4), "1002");
    EXPECT_FALSE(load.Outcome().checksFailed);
    EXPECT_TRUE(load.Outcome().numberCellNotes.empty()) << load.Outcome().numberCellNotes;
  }
  unsetenv("TELVIRA_HKCU");
}

}  // namespace
