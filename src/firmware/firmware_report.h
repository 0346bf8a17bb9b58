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

// One phone's entry, as the report lists it and as the run appends it when the phone ends (so
// that a run that is killed leaves every phone it finished in the log): the row's time, then
// "Phone(<MAC>) <status>".
std::string FirmwarePhoneEntry(int row);

// The report for the given phone-table rows as their cells stand now, ending with the counts
// under the time stamp endTime ("%y.%m.%d %H:%M:%S"). "\n" line ends, as the text-mode writer
// takes them.
std::string FirmwareReportText(const std::vector<int>& rows, const std::string& endTime);
