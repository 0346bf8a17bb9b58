// UpdateSettingOptions: loading an address file into the FDB and phone-book buffers.
#include "push/update_setting_options.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "config/config_state.h"
#include "platform/registry.h"
#include "platform/text_file.h"
#include "platform/ui_host.h"
#include "push/address_file_reader.h"
#include "push/config_block.h"

namespace {

// The limits come from the block layout, but the message in LoadAddressFile spells out 20 and 100
// as text, so a change here needs a change there.
constexpr std::size_t kMaxFdbEntries = block::kFdbEntries;
constexpr std::size_t kMaxPhoneBookEntries = block::kPhonebookEntries;

}  // namespace

// The stored number of phones is clamped as a long long before it is narrowed to int, so an
// oversized profile value ends at 100 and not at a wrapped number. With no stored value it is 1.
UpdateSettingOptions::UpdateSettingOptions(UiHost& ui, PushState& push, const ConfigState& config)
    : ui_(ui),
      push_(push),
      config_(config),
      phonesAtOnce_(static_cast<int>(
          std::clamp<long long>(Profile::GetInt("UpdateSetting", "PhonesAtOnce", kMinPhonesAtOnce),
                                kMinPhonesAtOnce, kMaxPhonesAtOnce))) {
  // Any stored value other than 0 is taken as 1. The defaults differ: skipping starts off,
  // stopping at a phone's box starts on.
  nSkipUnchanged = Profile::GetInt("UpdateSetting", "SkipUnchanged", 0) != 0 ? 1 : 0;
  nStopAtPhoneBox = Profile::GetInt("UpdateSetting", "StopAtPhoneBox", 1) != 0 ? 1 : 0;
}

void UpdateSettingOptions::RememberSkipUnchanged() {
  Profile::WriteInt("UpdateSetting", "SkipUnchanged", nSkipUnchanged != 0 ? 1 : 0);
}

// Reads the profile afresh and needs no dialog object. Its default of 1 has to match the one in
// the constructor.
bool UpdateSettingOptions::RememberedStopAtPhoneBox() {
  return Profile::GetInt("UpdateSetting", "StopAtPhoneBox", 1) != 0;
}

void UpdateSettingOptions::RememberStopAtPhoneBox() {
  Profile::WriteInt("UpdateSetting", "StopAtPhoneBox", nStopAtPhoneBox != 0 ? 1 : 0);
}

// The clamped value is what gets stored, so the member and the profile agree: 0 becomes 1 and 250
// becomes 100.
void UpdateSettingOptions::SetPhonesAtOnce(int phones) {
  phonesAtOnce_ = std::clamp(phones, kMinPhonesAtOnce, kMaxPhonesAtOnce);
  Profile::WriteInt("UpdateSetting", "PhonesAtOnce", phonesAtOnce_);
}

std::string UpdateSettingOptions::ProposedAddressFile() {
  return Profile::GetString("AddressFile", "SrcName", "TemplateAddress.csv");
}

void UpdateSettingOptions::OnAddressFileChosen(const std::optional<std::string>& chosen) {
  if (chosen) LoadAddressFile(*chosen);
}

// The path is remembered before anything can fail, so the chooser offers this file again even when
// it is refused. The log is opened before the dialog's state is touched: if that fails, the check
// boxes and path of the previous load stay as they were.
void UpdateSettingOptions::LoadAddressFile(const std::string& fullPath) {
  Profile::WriteString("AddressFile", "SrcName", fullPath);

  TextFileWriter log;
  if (!log.Open(config_.strLogFilePath, TextFileWriter::kAppendExisting)) {
    ui_.ShowMessage("Open " + config_.strLogFileName + " file error!", MessageStyle::kError);
    return;
  }
  // From here on, a load that fails to open or read the file leaves both check boxes disabled and
  // the path empty.
  fdbEnabled_ = false;
  phoneBookEnabled_ = false;
  addressPath_.clear();

  CAddressFileReader reader(ui_);
  reader.SetFileNames(std::filesystem::path(fullPath).filename().string(), config_.strLogFileName);
  switch (reader.OpenAddressFile(fullPath, config_.fileEncodingChoice)) {
    case SheetOpen::kRead:
      break;
    case SheetOpen::kCannotOpen:
      ui_.ShowMessage("File Sharing Violation Error!", MessageStyle::kPlain);
      return;
    case SheetOpen::kNotReadable:
      ui_.ShowMessage(
          NotReadableMessage(std::filesystem::path(fullPath).filename().string(), reader.Problem()),
          MessageStyle::kError);
      return;
    case SheetOpen::kAmbiguous:
      ui_.ShowMessage(reader.Problem(), MessageStyle::kError);
      return;
    case SheetOpen::kTooLarge:
      // The shift by 20 turns the limit from bytes into whole MB of 1048576 bytes.
      ui_.ShowMessage("File(" + std::filesystem::path(fullPath).filename().string() +
                          ") is larger than " + std::to_string(kAddressFileLimit >> 20) +
                          " MB, more than a spreadsheet holds: it was not read!",
                      MessageStyle::kError);
      return;
  }
  AddressList fdbList, phoneBookList;
  // The reader and the log are closed before the result is looked at, so a failed read releases
  // both as well.
  const bool read = reader.ReadAddressFile(fdbList, phoneBookList, log);
  reader.CloseAddressFile();
  log.Close();
  if (!read) return;

  addressPath_ = fullPath;
  // A part can be ticked only when the file holds entries for it: 12 FDB records and no phone-book
  // record enable the FDB box alone.
  fdbEnabled_ = !fdbList.empty();
  phoneBookEnabled_ = !phoneBookList.empty();

  ui_.ShowMessage("Note:\n\nFdb record count: " + std::to_string(fdbList.size()) +
                      "\nPhonebook record count: " + std::to_string(phoneBookList.size()),
                  MessageStyle::kInformation);

  // Exactly 100 FDB and 20 phone-book entries still pass. One list over its limit refuses both:
  // 101 FDB entries disable the phone book too, even if it has only 5. Returning here keeps
  // oversized lists away from the fixed-size buffers.
  if (fdbList.size() > kMaxFdbEntries || phoneBookList.size() > kMaxPhoneBookEntries) {
    ui_.ShowMessage(
        "Internal phonebook or FDB record number is beyond the allowed maximum(phonebook:20 ; "
        "FDB: 100)! Please check " +
            std::filesystem::path(fullPath).filename().string() + " file!",
        MessageStyle::kError);
    fdbEnabled_ = false;
    phoneBookEnabled_ = false;
    return;
  }

  // Each load starts from empty buffers, so nothing of an earlier load can reach a phone.
  LayOutAddressEntries(fdbList, phoneBookList, push_.byFdbBuffer.data(), push_.byFdbBuffer.size(),
                       push_.byPhoneBookBuffer.data(), push_.byPhoneBookBuffer.size());
  push_.nPhoneBookCount = static_cast<int>(phoneBookList.size());
}

// Only the three part values count here; the skip and stop choices do not make a run by
// themselves.
bool UpdateSettingOptions::OnButtonOk() {
  if (nUpdateConfig == 0 && nUpdatePhoneBook == 0 && nUpdateFdb == 0) {
    ui_.ShowMessage("Pls select which part must be update!", MessageStyle::kPlain);
    return false;
  }
  return true;
}
