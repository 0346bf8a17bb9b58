// CliUiHost: the terminal stands in for the main window. Message boxes go to stderr, one per
// box, and are answered at once (OK, or Yes for a question); menu commands are only tracked;
// the file dialog hands back a path set beforehand. Every function may be called from any
// thread (pass 2 and the runs show their boxes from their worker threads).
#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_host.h"

class CliUiHost : public UiHost {
 public:
  // Commands start as in a window that has just opened: Update Setting and Update FirmWare
  // gray, all others enabled.
  CliUiHost();

  MessageAnswer ShowMessage(const std::string& text, MessageStyle style) override;
  void EnableCommand(int command, bool enable) override;
  // The path given to SetNextOpenFile, made absolute, once; nothing (cancel) otherwise.
  std::optional<std::string> ChooseOpenFile(const std::string& initialPath,
                                            const std::string& filter,
                                            const std::string& defaultExtension) override;

  bool IsEnabled(int command) const;
  void SetNextOpenFile(const std::string& path);

 private:
  mutable std::mutex mutex_;
  std::map<int, bool> enabled_;
  std::optional<std::string> nextOpenFile_;
};
