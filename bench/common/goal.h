// How a benchmark reports: each figure it is judged by on a line of its own, with the goal and
// whether the figure meets it, and its exit status, which `make bench` goes by:
//   goal met:    ratio (diff / push) 0.41, goal: at most 0.60
//   goal MISSED: telvira-cli check 0.71 s, goal: at most 0.50 s
// 0: every goal met (or the benchmark was skipped: it printed why); 1: a goal missed;
// 2: nothing to judge, the measurement itself failed (it printed why).
#pragma once
#include <cstdio>
#include <string>

inline constexpr int kBenchGoalMissed = 1;
inline constexpr int kBenchFailed = 2;

class BenchGoals {
 public:
  // figure <= goal.
  void AtMost(const std::string& what, double figure, double goal, const char* unit = "") {
    Judge(what, figure, figure <= goal, "at most", goal, unit);
  }
  // figure >= goal.
  void AtLeast(const std::string& what, double figure, double goal, const char* unit = "") {
    Judge(what, figure, figure >= goal, "at least", goal, unit);
  }
  // 0 when every goal was met, kBenchGoalMissed otherwise.
  int ExitStatus() const { return missed_ ? kBenchGoalMissed : 0; }

 private:
  void Judge(const std::string& what, double figure, bool met, const char* relation, double goal,
             const char* unit) {
    const char* space = *unit != '\0' ? " " : "";
    std::printf("  goal %s %s %.3g%s%s, goal: %s %.3g%s%s\n", met ? "met:   " : "MISSED:",
                what.c_str(), figure, space, unit, relation, goal, space, unit);
    std::fflush(stdout);
    missed_ = missed_ || !met;
  }

  bool missed_ = false;
};
