// What a firmware run writes into the update log file when it ends: the "Update Firmware
// Report" with one entry per work-list row and the counts. Called on the run's thread.
#pragma once
#include <string>
#include <vector>

// A phone's firmware counts as updated when its status holds "finished" (case-sensitive).
bool IsFirmwareSuccess(const std::string& status);

// Why a phone whose firmware run ended with status did not get the image, in words a user can
// act on; empty for a success. Texts this run does not know are given back as they are.
std::string FirmwareFailureReason(const std::string& status);

// One phone of the report: its MAC and the status and time the run gave it.
struct FirmwarePhone {
  std::string mac;
  std::string status;
  std::string time;
};

// One phone's entry, as the report lists it and as the run appends it when the phone ends (so
// that a run that is killed leaves every phone it finished in the log): the phone's time, then
// "Phone(<MAC>) <status>".
std::string FirmwarePhoneEntry(const FirmwarePhone& phone);

// The report for the run's phones in work-list order, ending with the counts under the time
// stamp endTime ("%y.%m.%d %H:%M:%S"). "\n" line ends, as the text-mode writer takes them.
std::string FirmwareReportText(const std::vector<FirmwarePhone>& phones,
                               const std::string& endTime);
