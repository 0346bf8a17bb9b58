/*
 * Turns the --parts and --address choices into the state of the Update Setting Option dialog.
 * Parsing fills the part flags from the list; filling then loads the address file, refuses one
 * that can't serve the chosen parts, sets the ticks and presses OK. Each refusal made here sets
 * status 2 with its message before returning false.
 */
#include "cli/cli_setting_parts.h"

#include <filesystem>

#include "cli/cli_options.h"
#include "platform/comma_list.h"
#include "push/update_setting_options.h"

bool ParseSettingParts(std::string_view text, SettingParts& parts, std::string& error) {
  // The defaults are cleared first, since config starts as true: "phonebook" alone must not push
  // the configuration too. After an unknown part, the flags of the parts before it stay set.
  parts.config = parts.phoneBook = parts.fdb = false;
  for (std::string_view part : SplitCommaList(text)) {
    if (part == "config") {
      parts.config = true;
    } else if (part == "phonebook") {
      parts.phoneBook = true;
    } else if (part == "fdb") {
      parts.fdb = true;
    } else {
      error = "unknown part '" + std::string(part) + "' (config, phonebook or fdb)";
      return false;
    }
  }
  return true;
}

bool FillSettingOptions(const char* command, const SettingParts& parts,
                        UpdateSettingOptions& options, int& status) {
  if (!parts.addressFile.empty()) {
    const std::string file = parts.addressFile;
    if (const std::string problem = ChosenFileProblem(file); !problem.empty()) {
      status = Fail(command, 2, "cannot open address file '" + file + "': " + problem);
      return false;
    }
    // Loaded as the button loads the file its chooser gave: by its whole path.
    std::error_code ec;
    // If the absolute path can't be formed, the path is loaded as the user typed it.
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    options.LoadAddressFile(ec ? file : absolute.string());
    // A failed load leaves no path; one over the limits, or without entries, leaves both
    // parts disabled.
    if (options.AddressPath().empty()) {
      status = Fail(command, 2, "the address file " + file + " could not be loaded");
      return false;
    }
    if (!options.IsPhoneBookEnabled() && !options.IsFdbEnabled()) {
      status = Fail(command, 2,
                    "the address file " + file + " gives no phone-book or FDB entries to push");
      return false;
    }
    // Both parts can't be missing here, as that was refused above, so the message names the one
    // part that was asked for and has no entries.
    const bool noBook = parts.phoneBook && !options.IsPhoneBookEnabled();
    if (noBook || (parts.fdb && !options.IsFdbEnabled())) {
      status = Fail(
          command, 2,
          "the address file " + file + " holds no " + (noBook ? "phone-book" : "FDB") + " entries");
      return false;
    }
  }
  options.nUpdateConfig = parts.config ? 1 : 0;
  options.nUpdatePhoneBook = parts.phoneBook ? 1 : 0;
  options.nUpdateFdb = parts.fdb ? 1 : 0;
  // A false from here leaves status untouched, so the caller needs to have given it a value
  // beforehand.
  return options.OnButtonOk();
}
