// Pass 2's checks of a whole phone table at once: the duplicate checks of the IP address,
// Phone# and digest ID columns and the item value checks of every row run side by side on the
// cores the process may use, while the reports reach the update log file exactly as one check
// after the other writes them. Runs on the pass-2 worker thread.
#pragma once
#include <functional>
#include <vector>

struct ConfigState;
struct LoadProblem;
class TextFileWriter;

// rows: the row count of config's phone table. Writes the duplicate blocks (IP address,
// Phone#, digest ID), then one entry per row whose item failed, in row order. True when
// nothing failed. problems, when given, receives the duplicates, then the bad values.
// progress, when given, is told after each task how many are done (from the task's thread).
bool CheckTableItems(const ConfigState& config, int rows, TextFileWriter& log,
                     std::vector<LoadProblem>* problems,
                     const std::function<void(int done, int total)>& progress = {});
