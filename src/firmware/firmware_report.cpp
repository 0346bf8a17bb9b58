/*
 * Turns the statuses of a firmware run into log text and into reasons for the user. One test, the
 * word "finished" in the status, decides both what the report counts as a success and whether a
 * reason is given, so the two agree. The report builds its entries with the same function that
 * makes a single entry.
 */
#include "firmware/firmware_report.h"

#include "firmware/firmware_texts.h"
#include "platform/phone_lock.h"

bool IsFirmwareSuccess(const std::string& status) {
  return status.find("finished") != std::string::npos;
}

std::string FirmwarePhoneEntry(const FirmwarePhone& phone) {
  return phone.time + "\nPhone(" + phone.mac + ") " + phone.status + "\n\n";
}

std::string FirmwareReportText(const std::vector<FirmwarePhone>& phones,
                               const std::string& endTime) {
  std::string text = "\n\n==================== Update Firmware Report =====================\n";
  int successes = 0;
  for (const FirmwarePhone& phone : phones) {
    text += FirmwarePhoneEntry(phone);
    if (IsFirmwareSuccess(phone.status)) ++successes;
  }
  // Whatever is not a success counts as failed, skipped rows included: 5 phones with 3 finished
  // give 3 successes and 2 failed.
  const int count = static_cast<int>(phones.size());
  text += endTime + "\n";
  text += std::to_string(count) + " phones on CSVFile together.\n" + std::to_string(successes) +
          " update success!\n" + std::to_string(count - successes) +
          " Failed!\nPlease check update firmware Log file!\n\n";
  return text;
}

std::string FirmwareFailureReason(const std::string& status) {
  if (IsFirmwareSuccess(status)) return {};
  struct Reason {
    const char* status;
    const char* reason;
  };
  static const Reason kReasons[] = {
      {kFirmwareSkipText, "skipped: the row's Update firmware item is NO"},
      {kNoStateLogText, "the loader left no outcome in the state log"},
      {kCannotStartLoaderText, "the loader program could not be started"},
      {kCannotConnectText, "no answer to the loader's connection"},
      {"Invalid update method", "the phone refused the firmware update"},
      {"Tcp connection failed", "the phone stopped acknowledging the image's blocks"},
      {"Can not open update firmware file", "the loader could not read the firmware image"},
      {kPhoneBusyText, kPhoneBusyReason},
      {kPhoneLockFailedText,
       "the phone's lock could not be taken: its lock folder cannot be written"},
  };
  // The whole text must match; a status with anything added goes on to the prefix test or comes
  // back unchanged.
  for (const Reason& r : kReasons)
    if (status == r.status) return r.reason;
  const std::string overran = kLoaderOverranPrefix;
  // rfind from position 0 matches only at the start. What follows the prefix is the bound, so
  // "Firmware update took longer than 90 s" gives "bound of 90 s".
  if (status.rfind(overran, 0) == 0)
    return "the loader ran longer than the phone's bound of " + status.substr(overran.size()) +
           " and was ended";
  return status;
}
