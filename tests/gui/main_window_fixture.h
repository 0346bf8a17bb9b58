// A fresh main window per test, in a sandbox of its own (profile hive, start directory), its
// boxes and choosers answered by the script of a ScriptedUiHost, and a load helper. The window
// owns the session the test looks into (window->State()).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gui_harness.h"
#include "support/session_fixture.h"
#include "ui/main_dlg.h"

class MainWindowTest : public Sandbox {
 protected:
  void SetUp() override;
  void TearDown() override;

  // File > Open of the file at path, through the chooser; returns once pass 2 has ended and
  // its menu states have reached the window.
  void Load(const std::string& path);
  // Selects exactly the given rows of the phone table.
  void Select(const std::vector<int>& rows);
  // The text the list shows in a cell.
  std::string Shown(int row, int column) const;

  std::filesystem::path work;   // this test's folder
  std::filesystem::path start;  // the start directory (update logs, results tables)
  ScriptedUiHost script;        // answers and records the window's boxes and choosers
  ScriptedAnswerer answerer{script};
  CMainDlg* window = nullptr;
};
