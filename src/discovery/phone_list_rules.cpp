/*
 * Runs the phone list's file buttons and its interface chooser. Each button handler asks for a
 * path through the chooser callback, stops quietly when none comes back, then writes the file and
 * reports a failure through the UI host. Rows are fetched through a callback at each use, not
 * stored, so a file holds what the list shows when it is written.
 */
#include "discovery/phone_list_rules.h"

#include <arpa/inet.h>

#include <ctime>
#include <filesystem>

#include "discovery/template_files.h"
#include "platform/registry.h"
#include "platform/ui_host.h"

// The UI host is kept by reference and must outlive this object; both callbacks are called without
// a test, so neither may be empty.
PhoneListRules::PhoneListRules(UiHost& ui, TextEncoding encoding, SaveFileChooser chooseSaveFile,
                               std::function<std::vector<PhoneRow>()> listRows)
    : ui_(ui),
      encoding_(encoding),
      chooseSaveFile_(std::move(chooseSaveFile)),
      listRows_(std::move(listRows)) {}

void PhoneListRules::OnCreateTemplateConfig() {
  // The question appears only for an empty list; any answer but yes ends here, before a path is
  // asked for.
  if (listRows_().empty() &&
      ui_.ShowMessage(kNoPhoneQuestion, MessageStyle::kQuestion) != MessageAnswer::kYes)
    return;
  const auto path = chooseSaveFile_(kConfigTemplateName, "*.csv", kTemplateFileFilter);
  if (!path) return;
  // Counted again: phones may have answered while the question and the dialog were up.
  if (!WriteConfigTemplate(*path, listRows_(), TemplatePassword(), encoding_))
    ui_.ShowMessage(kWriteFileError, MessageStyle::kPlain);
}

void PhoneListRules::OnCreateTemplateAddress() {
  const auto path = chooseSaveFile_(kAddressTemplateName, "*.csv", kTemplateFileFilter);
  if (!path) return;
  if (!WriteAddressTemplate(*path, encoding_))
    ui_.ShowMessage(kWriteFileError, MessageStyle::kPlain);
}

void PhoneListRules::OnSaveAllInfo() {
  if (listRows_().empty()) return;
  const auto chosen = chooseSaveFile_("", "*.log", "Log file|*.log||");
  if (!chosen) return;
  // The extension is settled before writing, so the closing message names the file really written.
  const std::string path = WithLogExtension(*chosen);
  if (!WriteTemplateFile(path, VersionReportText(listRows_(), std::time(nullptr)), encoding_))
    ui_.ShowMessage(kWriteLogFileError, MessageStyle::kPlain);
  else
    ui_.ShowMessage("The phones' information was saved to " + path, MessageStyle::kInformation);
}

std::string WithLogExtension(const std::string& path) {
  // Only the part after the last slash is examined, so a dot in a folder name does not count:
  // "/logs.d/report" still becomes "/logs.d/report.log".
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A name the user gave without an extension gets the report's own.
  if (name.find('.') == std::string::npos || name.back() == '.')
    return path + (name.back() == '.' ? "log" : ".log");
  return path;
}

std::string WithChosenTemplateFormat(const std::string& path, const std::string& pattern) {
  // A pattern that does not start with "*." names no format, so the path stays as it is.
  if (pattern.rfind("*.", 0) != 0) return path;
  const std::string extension = pattern.substr(1);
  const std::filesystem::path p(path);
  const std::string current = p.extension().string();
  if (current == extension) return path;
  if (current.empty()) return path + extension;
  // Only the proposed ".csv" gives way: with "*.xlsx", "phones.csv" becomes "phones.xlsx", while
  // "phones.txt" is returned unchanged.
  if (current == ".csv") return std::filesystem::path(path).replace_extension(extension).string();
  return path;
}

std::vector<InterfaceChoice> InterfaceChoices(const std::vector<NetInterface>& interfaces) {
  std::vector<InterfaceChoice> choices;
  for (const NetInterface& i : ChoosableInterfaces(interfaces)) {
    in_addr a{};
    // The interface list holds addresses in host order; the swapped value serves both the label
    // and the stored choice, which ChoiceIndexOf compares directly.
    a.s_addr = htonl(i.address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    choices.push_back({i.name + "  " + text, a.s_addr});
  }
  return choices;
}

int ChoiceIndexOf(const std::vector<InterfaceChoice>& choices, std::uint32_t localAddress) {
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (choices[i].address == localAddress) return static_cast<int>(i);
  return -1;
}

bool RememberInterfaceChoice(const InterfaceChoice& choice) {
  in_addr a{};
  // Already in network order from InterfaceChoices, so it is not swapped again before being saved
  // as dotted text.
  a.s_addr = choice.address;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return Profile::WriteString(kNetworkSection, kLocalAddressEntry, text);
}
