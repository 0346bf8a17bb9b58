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
  if (resultText.rfind("Differs: ", 0) == 0) return ResultClass::kDiffers;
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
    case ResultClass::kDiffers:
      return "\xE2\x89\xA0 ";  // ≠
  }
  return "";
}

bool ShownUnder(StatusChoice choice, ResultClass resultClass) {
  if (resultClass == ResultClass::kInProgress) return true;
  switch (choice) {
    case StatusChoice::kAll:
      return true;
    case StatusChoice::kFailed:
      return resultClass == ResultClass::kFailure || resultClass == ResultClass::kDiffers;
    case StatusChoice::kSucceeded:
      return resultClass == ResultClass::kSuccess;
    case StatusChoice::kNotRun:
      return resultClass == ResultClass::kNotRun || resultClass == ResultClass::kSkipped;
  }
  return true;
}

double Lightness(Rgb c) { return (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255.0; }

Rgb RowTint(ResultClass resultClass, bool loadProblem, Rgb background) {
  Rgb hue;
  if ((loadProblem && resultClass == ResultClass::kNotRun) || resultClass == ResultClass::kDiffers)
    hue = {230, 160, 0};  // amber: the file has a fault here, or the phone is not in line
  else
    switch (resultClass) {
      case ResultClass::kNotRun:
        return background;
      case ResultClass::kInProgress:
        hue = {40, 120, 230};
        break;
      case ResultClass::kSuccess:
        hue = {40, 170, 60};
        break;
      case ResultClass::kSkipped:
        hue = {128, 128, 128};
        break;
      case ResultClass::kFailure:
        hue = {220, 40, 40};
        break;
      case ResultClass::kDiffers:
        break;
    }
  // A dark background needs more of the hue to show it; either way the row stays on the side
  // of the background that the theme's text was chosen to read on.
  const double share = Lightness(background) < 0.5 ? 0.30 : 0.20;
  auto mix = [share](int from, int to) {
    return static_cast<int>(from + (to - from) * share + 0.5);
  };
  return {mix(background.r, hue.r), mix(background.g, hue.g), mix(background.b, hue.b)};
}
