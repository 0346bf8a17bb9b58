#include "window/result_class.h"

#include "app/run_base.h"
#include "app/work_list_builder.h"
#include "firmware/firmware_texts.h"

namespace {
// What the runs write into a row while they are on its phone.
constexpr const char* kInProgressTexts[] = {kWaitingText, "setting,updating...",
                                            kFirmwareUpdatingText, "comparing..."};
}  // namespace

ResultClass ClassOfResult(const std::string& resultText) {
  if (resultText == "-") return ResultClass::kNotRun;
  for (const char* text : kInProgressTexts)
    if (resultText == text) return ResultClass::kInProgress;
  if (resultText == kFirmwareSkipText || resultText == kRunStoppedStatus)
    return ResultClass::kSkipped;
  return IsFailedResult(resultText) ? ResultClass::kFailure : ResultClass::kSuccess;
}

const char* ResultMark(ResultClass resultClass) {
  switch (resultClass) {
    case ResultClass::kNotRun:
      return "";
    case ResultClass::kInProgress:
      return "\xE2\x80\xA6 ";  // …
    case ResultClass::kSuccess:
      return "\xE2\x9C\x94 ";  // ✔
    case ResultClass::kSkipped:
      return "\xE2\x80\x93 ";  // –
    case ResultClass::kFailure:
      return "\xE2\x9C\x98 ";  // ✘
  }
  return "";
}

bool ShownUnder(StatusChoice choice, ResultClass resultClass) {
  if (resultClass == ResultClass::kInProgress) return true;
  switch (choice) {
    case StatusChoice::kAll:
      return true;
    case StatusChoice::kFailed:
      return resultClass == ResultClass::kFailure;
    case StatusChoice::kSucceeded:
      return resultClass == ResultClass::kSuccess;
    case StatusChoice::kNotRun:
      return resultClass == ResultClass::kNotRun || resultClass == ResultClass::kSkipped;
  }
  return true;
}
