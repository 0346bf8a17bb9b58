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
#include "push/push_state.h"

namespace {

constexpr std::size_t kMaxFdbEntries = block::kFdbEntries;
constexpr std::size_t kMaxPhoneBookEntries = block::kPhonebookEntries;

}  // namespace

UpdateSettingOptions::UpdateSettingOptions(UiHost& ui, std::uint8_t* fdbBuffer, std::size_t fdbSize,
                                           std::uint8_t* phoneBookBuffer, std::size_t phoneBookSize)
    : m_ui(ui),
      m_pFdbBuffer(fdbBuffer),
      m_nFdbSize(fdbSize),
      m_pPhoneBookBuffer(phoneBookBuffer),
      m_nPhoneBookSize(phoneBookSize),
      m_nPhonesAtOnce(static_cast<int>(
          std::clamp<long long>(Profile::GetInt("UpdateSetting", "PhonesAtOnce", kMinPhonesAtOnce),
                                kMinPhonesAtOnce, kMaxPhonesAtOnce))) {
  nSkipUnchanged = Profile::GetInt("UpdateSetting", "SkipUnchanged", 0) != 0 ? 1 : 0;
  nStopAtPhoneBox = Profile::GetInt("UpdateSetting", "StopAtPhoneBox", 1) != 0 ? 1 : 0;
}

void UpdateSettingOptions::RememberSkipUnchanged() {
  Profile::WriteInt("UpdateSetting", "SkipUnchanged", nSkipUnchanged != 0 ? 1 : 0);
}

bool UpdateSettingOptions::RememberedStopAtPhoneBox() {
  return Profile::GetInt("UpdateSetting", "StopAtPhoneBox", 1) != 0;
}

void UpdateSettingOptions::RememberStopAtPhoneBox() {
  Profile::WriteInt("UpdateSetting", "StopAtPhoneBox", nStopAtPhoneBox != 0 ? 1 : 0);
}

void UpdateSettingOptions::SetPhonesAtOnce(int phones) {
  m_nPhonesAtOnce = std::clamp(phones, kMinPhonesAtOnce, kMaxPhonesAtOnce);
  Profile::WriteInt("UpdateSetting", "PhonesAtOnce", m_nPhonesAtOnce);
}

void UpdateSettingOptions::OnOpenAddressFile() {
  const std::string initial = Profile::GetString("AddressFile", "SrcName", "TemplateAddress.csv");
  const auto chosen = m_ui.ChooseOpenFile(initial, kSheetFileFilter, "*.csv");
  if (!chosen) return;
  LoadAddressFile(*chosen);
}

void UpdateSettingOptions::LoadAddressFile(const std::string& fullPath) {
  Profile::WriteString("AddressFile", "SrcName", fullPath);

  TextFileWriter log;
  if (!log.Open(strLogFilePath, TextFileWriter::kAppendExisting)) {
    m_ui.ShowMessage("Open " + strLogFileName + " file error!", MessageStyle::kError);
    return;
  }
  m_bFdbEnabled = false;
  m_bPhoneBookEnabled = false;
  m_strAddressPath.clear();

  CAddressFileReader reader(m_ui);
  reader.SetFileNames(std::filesystem::path(fullPath).filename().string(), strLogFileName);
  switch (reader.OpenAddressFile(fullPath)) {
    case SheetOpen::kRead:
      break;
    case SheetOpen::kCannotOpen:
      m_ui.ShowMessage("File Sharing Violation Error!", MessageStyle::kPlain);
      return;
    case SheetOpen::kNotReadable:
      m_ui.ShowMessage(
          NotReadableMessage(std::filesystem::path(fullPath).filename().string(), reader.Problem()),
          MessageStyle::kError);
      return;
    case SheetOpen::kAmbiguous:
      m_ui.ShowMessage(reader.Problem(), MessageStyle::kError);
      return;
    case SheetOpen::kTooLarge:
      m_ui.ShowMessage("File(" + std::filesystem::path(fullPath).filename().string() +
                           ") is larger than " + std::to_string(kAddressFileLimit >> 20) +
                           " MB, more than a spreadsheet holds: it was not read!",
                       MessageStyle::kError);
      return;
  }
  AddressList fdbList, phoneBookList;
  const bool read = reader.ReadAddressFile(fdbList, phoneBookList, log);
  reader.CloseAddressFile();
  log.Close();
  if (!read) return;

  m_strAddressPath = fullPath;
  m_bFdbEnabled = !fdbList.empty();
  m_bPhoneBookEnabled = !phoneBookList.empty();

  m_ui.ShowMessage("Note:\n\nFdb record count: " + std::to_string(fdbList.size()) +
                       "\nPhonebook record count: " + std::to_string(phoneBookList.size()),
                   MessageStyle::kInformation);

  if (fdbList.size() > kMaxFdbEntries || phoneBookList.size() > kMaxPhoneBookEntries) {
    m_ui.ShowMessage(
        "Internal phonebook or FDB record number is beyond the allowed maximum(phonebook:20 ; "
        "FDB: 100)! Please check " +
            std::filesystem::path(fullPath).filename().string() + " file!",
        MessageStyle::kError);
    m_bFdbEnabled = false;
    m_bPhoneBookEnabled = false;
    return;
  }

  // Each load starts from empty buffers, so nothing of an earlier load can reach a phone.
  LayOutAddressEntries(fdbList, phoneBookList, m_pFdbBuffer, m_nFdbSize, m_pPhoneBookBuffer,
                       m_nPhoneBookSize);
  nPhoneBookCount = static_cast<int>(phoneBookList.size());
}

bool UpdateSettingOptions::OnButtonOk() {
  if (nUpdateConfig == 0 && nUpdatePhoneBook == 0 && nUpdateFdb == 0) {
    m_ui.ShowMessage("Pls select which part must be update!", MessageStyle::kPlain);
    return false;
  }
  return true;
}
