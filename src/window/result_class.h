// What a row's "Update result" text says of the phone, as the phone table colours and marks it
// and as its status choice filters it.
#pragma once
#include <string>

enum class ResultClass {
  kNotRun,      // "-": no run has reached the phone since the file was loaded
  kInProgress,  // a run is on the phone now, or it waits for its turn
  kSuccess,     // the last run did what it was asked to
  kSkipped,     // the last run left the phone out (its row says no firmware, a stop)
  kFailure,     // anything else: the last run failed on the phone
  kDiffers,     // a compare found settings the file would change (a push would take it)
};

// What a run writes into the rows of its work list before it starts, so that no row shows
// the previous run's result while it waits for its turn.
inline constexpr const char* kWaitingText = "waiting...";

ResultClass ClassOfResult(const std::string& resultText);

// The mark shown before the result text, so that a row's class reads without its colour
// (UTF-8).
const char* ResultMark(ResultClass resultClass);

// The status choice of the phone table.
enum class StatusChoice { kAll, kFailed, kSucceeded, kNotRun };
// Whether a row of this class is shown under the choice. A skipped phone was not run;
// a phone in progress shows under every choice, so a run's rows never vanish while it goes on;
// "failed" shows what the failure commands would take, a phone that differs from the file too.
bool ShownUnder(StatusChoice choice, ResultClass resultClass);

// A colour as red, green and blue, 0 to 255.
struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
// The background of a row of this class, made from the list's own background so that the
// theme's text colour still reads on it, light theme or dark; a row not run keeps the
// background. loadProblem: the load found a fault in the row (it shows as a warning).
Rgb RowTint(ResultClass resultClass, bool loadProblem, Rgb background);
// 0 (black) to 1 (white), as the eye weighs the three.
double Lightness(Rgb colour);
